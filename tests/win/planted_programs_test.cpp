// Programs planted beside a copy of the application, as in a download folder, and in the folder it is
// started from never run: PowerShell and Explorer are Windows' own, started by their full paths
// below the Windows folder, for every command that starts them.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "support/devhost_client.h"
#include "support/fake_powershell.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

using core::Json;

const std::wstring downloads = L"C:\\pimbel-planted-downloads";

std::set<DWORD> running_processes() {
    std::set<DWORD> found;
    const platform::unique_any<platform::handle_invalid_traits> snapshot(
        CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        found.insert(entry.th32ProcessID);
    }
    return found;
}

// The image of a running process; a new process shows it only once it has been set up, so this
// waits up to five seconds for it. Empty when the process has ended.
std::wstring image_of(DWORD pid) {
    const platform::unique_handle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    for (int i = 0; process && i < 250; ++i) {
        wchar_t path[1024];
        DWORD size = 1024;
        if (QueryFullProcessImageNameW(process.get(), 0, path, &size) && size > 0) {
            return std::wstring(path, size);
        }
        if (WaitForSingleObject(process.get(), 20) == WAIT_OBJECT_0) {
            break;
        }
    }
    return {};
}

class PlantedProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        remove_test_tree(downloads);
        make_dirs(downloads + L"\\appdata");
        ASSERT_TRUE(CopyFileW((exe_folder() + L"\\PimbelClean-devhost.exe").c_str(),
                              (downloads + L"\\PimbelClean.exe").c_str(), FALSE));
        // A planted PowerShell records that it ran; a planted Explorer (not waited for) stays running
        // until it is found.
        for (const wchar_t* name : {L"powershell.exe", L"cmd.exe", L"msiexec.exe"}) {
            ASSERT_TRUE(CopyFileW((exe_folder() + L"\\fake_uninstaller.exe").c_str(),
                                  (downloads + L"\\" + name).c_str(), FALSE));
        }
        ASSERT_TRUE(CopyFileW((exe_folder() + L"\\sleeper.exe").c_str(),
                              (downloads + L"\\explorer.exe").c_str(), FALSE));
        SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", log_.c_str());
        SetEnvironmentVariableW(L"APPDATA", (downloads + L"\\appdata").c_str());
        GetCurrentDirectoryW(MAX_PATH, previous_);
        // Started from its own folder too, as a double click does.
        SetCurrentDirectoryW(downloads.c_str());
        before_ = running_processes();
    }
    void TearDown() override {
        SetCurrentDirectoryW(previous_);
        SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", nullptr);
        // The Explorer windows the commands opened, and anything planted that ran.
        for (const auto& [pid, image] : started_explorers()) {
            const platform::unique_handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
            if (process) {
                TerminateProcess(process.get(), 0);
                WaitForSingleObject(process.get(), 5000);
            }
        }
        remove_test_tree(downloads);
    }

    // The processes started since SetUp whose image is an "explorer.exe", with that image.
    std::vector<std::pair<DWORD, std::wstring>> started_explorers() const {
        std::vector<std::pair<DWORD, std::wstring>> found;
        for (const DWORD pid : running_processes()) {
            if (before_.contains(pid)) {
                continue;
            }
            std::wstring image = image_of(pid);
            if (image.size() >= 13 && _wcsicmp(image.c_str() + image.size() - 13, L"\\explorer.exe") == 0) {
                found.emplace_back(pid, std::move(image));
            }
        }
        return found;
    }

    FakePowerShell fake_;
    const std::wstring log_ = L"C:\\pimbel-planted.log";
    wchar_t previous_[MAX_PATH] = {};
    std::set<DWORD> before_;
};

TEST_F(PlantedProgramsTest, PowerShellAndExplorerBesideTheExecutableNeverRun) {
    DeleteFileW(log_.c_str());
    DevhostClient client(downloads + L"\\PimbelClean.exe");
    const auto ok = [&](const std::string& command, const Json& arguments) {
        const Json answer = client.call(command, arguments);
        EXPECT_EQ(answer["ok"], true) << command << ": " << answer.dump();
        return answer["result"];
    };

    fake_.reply({"", "", 0});
    EXPECT_EQ(ok("create_restore_point", {{"description", "d"}}), "已创建系统还原点：d");
    EXPECT_TRUE(fake_.ran());

    Json settings = ok("get_settings", Json::object());
    settings["updateEndpoint"] = "https://h.example/m.json";
    ok("save_settings", {{"settings", settings}});
    fake_.reply({R"({"version":"1.0"})", "", 0});
    EXPECT_EQ(ok("check_update", Json::object())["latest"], "1.0");
    EXPECT_TRUE(fake_.ran());

    const std::string folder = platform::from_wide(downloads);
    const std::string file = folder + "\\PimbelClean.exe";
    EXPECT_EQ(ok("open_in_explorer", {{"path", folder}}), nullptr);
    EXPECT_EQ(ok("reveal_in_explorer", {{"path", file}}), nullptr);
    EXPECT_EQ(ok("open_startup_location", {{"path", file}}), nullptr);

    // None of the planted programs ran; the answers came from Windows' own.
    EXPECT_FALSE(exists(log_)) << read_file(log_);
    // Wine may report the Windows folder's explorer.exe by its system-folder image, and may start its
    // own desktop explorer meanwhile; either is Windows' own, never the copy in the download folder.
    for (const auto& [pid, image] : started_explorers()) {
        const bool windows_own = _wcsicmp(image.c_str(), L"C:\\windows\\explorer.exe") == 0 ||
                                 _wcsicmp(image.c_str(), L"C:\\windows\\system32\\explorer.exe") == 0;
        EXPECT_TRUE(windows_own) << platform::from_wide(image);
    }
    DeleteFileW(log_.c_str());
}

} // namespace
} // namespace pimbel::testing
