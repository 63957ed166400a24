// The install folder of a Windows Installer product, from its components' key paths.
#include <gtest/gtest.h>

#include "inventory/msi_folder_rules.h"

namespace pimbel::inventory {
namespace {

TEST(MsiFolderRules, KeyPathFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\Sample\\app.exe", "C:\\Program Files\\Sample"},
        {"C:\\Program Files\\Sample\\data\\", "C:\\Program Files\\Sample\\data"},
        {"C:\\Program Files\\Sample\\data\\\\", "C:\\Program Files\\Sample\\data"},
        {"D:\\app.exe", "D:\\"},
        // Registry key paths, relative paths, UNC paths, forward slashes: no folder.
        {"01:\\Software\\Sample\\", nullptr},
        {"02:\\Software\\Sample\\Value", nullptr},
        {"app.exe", nullptr},
        {"\\\\server\\share\\app.exe", nullptr},
        {"C:/Program Files/Sample/app.exe", nullptr},
        {"", nullptr},
        // The Windows folder and below it belong to no product, whatever the letter case.
        {"C:\\Windows\\System32\\sample.dll", nullptr},
        {"c:\\windows\\sample.dll", nullptr},
        {"C:\\WindowsApps\\sample.dll", "C:\\WindowsApps"},
    };
    for (const auto& [key_path, expected] : cases) {
        const auto folder = key_path_folder(key_path, "C:\\Windows");
        if (expected == nullptr) {
            EXPECT_FALSE(folder) << key_path << " gave " << folder.value_or("");
        } else {
            EXPECT_EQ(folder.value_or("<none>"), expected) << key_path;
        }
    }
}

TEST(MsiFolderRules, CommonInstallFolder) {
    const std::vector<std::string> shared = {"C:\\Program Files", "C:\\ProgramData", "C:\\Users\\ann"};
    struct Case {
        std::vector<std::string> folders;
        const char* expected;
    };
    const Case cases[] = {
        {{"C:\\Program Files\\Sample"}, "C:\\Program Files\\Sample"},
        {{"C:\\Program Files\\Sample\\bin", "C:\\Program Files\\Sample\\lib"}, "C:\\Program Files\\Sample"},
        {{"C:\\Program Files\\Sample\\bin", "c:\\program files\\sample"}, "C:\\Program Files\\Sample"},
        // Whole components only: "Sample Data" is not inside "Sample".
        {{"C:\\Program Files\\Sample", "C:\\Program Files\\Sample Data"}, nullptr},
        // Spread over a shared root, or over drives, or only a drive root: no folder of its own.
        {{"C:\\Program Files\\A", "C:\\Program Files\\B"}, nullptr},
        {{"C:\\Program Files\\Sample", "C:\\ProgramData\\Sample"}, nullptr},
        {{"C:\\Sample", "D:\\Sample"}, nullptr},
        {{"C:\\"}, nullptr},
        {{"C:\\Users\\ann\\AppData\\Local\\Sample", "C:\\Users\\ann\\AppData\\Local\\Sample\\x"},
         "C:\\Users\\ann\\AppData\\Local\\Sample"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        const auto folder = common_install_folder(c.folders, shared);
        const std::string label = c.folders.empty() ? "<empty>" : c.folders.front();
        if (c.expected == nullptr) {
            EXPECT_FALSE(folder) << label << " gave " << folder.value_or("");
        } else {
            EXPECT_EQ(folder.value_or("<none>"), c.expected) << label;
        }
    }
}

} // namespace
} // namespace pimbel::inventory
