// The prefix these tests run in reaches none of the host's files: if sealing it ever fails, this
// says so (no drive but C:, the profile's folders real folders, not links into the host's home).
#include <gtest/gtest.h>

#include <shlobj.h>

#include "force/deletion_policy.h"
#include "platform/known_folders.h"
#include "platform/wide.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

TEST(SealedPrefix, ReachesNoHostFolder) {
    require_wine();
    EXPECT_EQ(force::fixed_drive_roots(), std::vector<std::string>{"C:\\"});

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
