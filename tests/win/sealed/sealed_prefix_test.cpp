// The prefix these tests run in reaches none of the host's files: if sealing it ever fails, this
// says so before a scan or a deletion could reach the host.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "force/deletion_policy.h"
#include "platform/known_folders.h"
#include "platform/wide.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

TEST(SealedPrefix, ReachesNoHostFolder) {
    require_wine();
    EXPECT_EQ(force::fixed_drive_roots(), (std::vector<std::string>{"C:\\", "Z:\\"}));
    EXPECT_EQ(GetDriveTypeW(L"T:\\"), static_cast<UINT>(DRIVE_CDROM));
    EXPECT_EQ(exe_folder().substr(0, 2), L"T:");

    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(L"Z:\\*", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
        names.emplace_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::wstring>{L"bin"});

    for (const KNOWNFOLDERID* id : {&FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads,
                                    &FOLDERID_Music, &FOLDERID_Pictures, &FOLDERID_Videos}) {
        const std::wstring folder = platform::to_wide(platform::known_folder_path(*id).value_or(""));
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << platform::from_wide(folder);
        EXPECT_EQ(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << platform::from_wide(folder);
    }
}

} // namespace
} // namespace pimbel::testing
