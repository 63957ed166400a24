// The deletion gate on real folders: canonicalisation through short names, ".." and links, the
// allowed roots and user folders where the system records them, and the depth rule on drive C:.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "core/windows_path.h"
#include "force/deletion_policy.h"
#include "force/path_keys.h"
#include "platform/final_path.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

using force::check_deletable_path;

const std::wstring vendor_folder = L"C:\\Program Files\\PimbelVendor";
const std::wstring depth_base = L"C:\\pimbel-depth";
const std::wstring relocated = L"C:\\PimbelRelocated";
const std::wstring vendor_data = L"C:\\ProgramData\\PimbelVendor";
const std::wstring microsoft_data = L"C:\\ProgramData\\Microsoft\\PimbelFoo";
const std::wstring shell_folders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::wstring known(REFKNOWNFOLDERID id) {
    return platform::to_wide(platform::known_folder_path(id).value_or("C:\\unknown"));
}

// The Wine profile: "C:\users\<name>", with real AppData folders (Desktop and the other media
// folders may be links into the host's home: nothing is ever created there).
const std::wstring profile = known(FOLDERID_Profile);
const std::wstring roaming = known(FOLDERID_RoamingAppData);
const std::wstring local = known(FOLDERID_LocalAppData);

std::string verdict_text(const std::wstring& path) {
    const force::PathVerdict verdict = check_deletable_path(platform::from_wide(path));
    return verdict.passed() ? "pass" : verdict.refusal();
}

std::string held(std::string_view name) {
    return "「" + std::string(name) + "」包含用户或系统文件夹，已拒绝操作";
}

class DeletionPolicyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        require_wine();
        TearDownTestSuite();
        for (const std::wstring& dir : {
                 vendor_folder + L"\\App\\Backup",
                 vendor_folder + L"\\WinSxS\\x",
                 std::wstring(L"C:\\Program Files\\Common Files\\PimbelVendor"),
                 depth_base + L"\\Windows\\Temp\\x",
                 profile + L"\\Contacts\\PimbelApp",
                 roaming + L"\\PimbelApp",
                 profile + L"\\AppData\\LocalLow\\PimbelApp",
                 local + L"\\Low\\PimbelApp",
                 depth_base + L"\\b\\c\\d\\e",
                 vendor_data + L"\\Microsoft\\x",
                 microsoft_data,
                 relocated + L"\\Docs\\Old",
                 relocated + L"\\Other",
             }) {
            make_dirs(dir);
        }
        make_symlink(vendor_folder + L"\\WinLink", L"C:\\windows");
        make_symlink(vendor_folder + L"\\FontsLink", L"C:\\windows\\Fonts");
        make_symlink(depth_base + L"\\Windows\\AppLink", vendor_folder + L"\\App");
    }

    static void TearDownTestSuite() {
        for (const std::wstring& dir : {vendor_folder, depth_base, relocated, vendor_data, microsoft_data,
                                        std::wstring(L"C:\\Program Files\\Common Files\\PimbelVendor"),
                                        profile + L"\\Contacts\\PimbelApp", roaming + L"\\PimbelApp",
                                        profile + L"\\AppData\\LocalLow\\PimbelApp", local + L"\\Low"}) {
            remove_test_tree(dir);
        }
    }

    void TearDown() override { SetEnvironmentVariableW(L"ProgramData", L"C:\\ProgramData"); }
};

TEST_F(DeletionPolicyTest, JudgesRealFoldersOnTheirCanonicalPaths) {
    struct Case {
        std::wstring path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {L"C:\\", "拒绝操作驱动器根目录"},
        {L"C:\\Program Files", "「Program Files」属于系统/共享目录，已拒绝操作"},
        {vendor_folder + L"\\App", "pass"},
        {L"c:\\PROGRAM FILES\\pimbelvendor\\app\\", "pass"},
        {vendor_folder + L"\\App\\Backup", "「Backup」属于系统/共享目录，已拒绝操作"},
        {vendor_folder + L"\\WinSxS\\x", "「WinSxS」属于系统目录，已拒绝操作"},
        {L"C:\\Program Files\\Common Files\\PimbelVendor", "pass"},
        {depth_base + L"\\Windows\\Temp\\x", "「Windows」属于系统目录，已拒绝操作"},
        {microsoft_data, "ProgramData\\Microsoft 属于系统目录，已拒绝操作"},
        {vendor_data + L"\\Microsoft\\x", "pass"},
        {profile + L"\\Contacts\\PimbelApp", "「users」下的用户目录不在允许范围内，已拒绝操作"},
        {roaming + L"\\PimbelApp", "pass"},
        {profile + L"\\AppData\\LocalLow\\PimbelApp", "「users」下的用户目录不在允许范围内，已拒绝操作"},
        {local + L"\\Low\\PimbelApp", "pass"},
        {depth_base, "pass"},
        {depth_base + L"\\b\\c\\d", "pass"},
        {depth_base + L"\\b\\c\\d\\e", "路径层级过深（5 层），已拒绝操作"},
        // "..", and links in both directions: a link is judged where it leads and by the name it was
        // reached through, and refused when either is refused.
        {vendor_folder + L"\\..\\..\\windows\\system32", "「system32」属于系统/共享目录，已拒绝操作"},
        {vendor_folder + L"\\WinLink", "「windows」属于系统/共享目录，已拒绝操作"},
        {vendor_folder + L"\\FontsLink", "「windows」属于系统目录，已拒绝操作"},
        {depth_base + L"\\Windows\\AppLink", "「Windows」属于系统目录，已拒绝操作"},
        {depth_base + L"\\Windows\\..\\b", "pass"}, // ".." is read as the system reads it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdict_text(c.path), c.expected) << platform::from_wide(c.path);
    }
}

TEST_F(DeletionPolicyTest, ShortNamesResolveToTheLongName) {
    const std::wstring long_name = L"C:\\Program Files";
    std::wstring short_name(1024, L'\0');
    short_name.resize(GetShortPathNameW(long_name.c_str(), short_name.data(), 1024));
    ASSERT_NE(short_name.find(L'~'), std::wstring::npos) << platform::from_wide(short_name);
    EXPECT_EQ(verdict_text(short_name), "「Program Files」属于系统/共享目录，已拒绝操作");
}

TEST_F(DeletionPolicyTest, RefusesPathsThatCannotBeResolvedOrAreNotFullyQualified) {
    for (const std::wstring& path : {vendor_folder + L"\\missing", vendor_folder + L"\\missing\\deeper"}) {
        const std::string text = verdict_text(path);
        EXPECT_TRUE(text.starts_with("无法解析路径：")) << text;
        EXPECT_TRUE(text.ends_with(")") && text.find("(os error ") != std::string::npos) << text;
    }
    const force::PathVerdict nul = check_deletable_path(std::string("C:\\windows\0\\x", 14));
    EXPECT_EQ(nul.refusal(), "无法解析路径：" + platform::system_error_text(ERROR_INVALID_NAME));
    EXPECT_EQ(verdict_text(L""), "「」不是完整路径，已拒绝操作");
}

// The roots come from the system's own registration: an environment variable pointing elsewhere
// widens nothing, and a root that is a drive root would never count.
TEST_F(DeletionPolicyTest, RootsComeFromTheSystemNotTheEnvironment) {
    const std::vector<std::string> expected = {
        "C:\\Program Files",        "C:\\Program Files (x86)",    "C:\\ProgramData",
        platform::from_wide(local), platform::from_wide(roaming), platform::from_wide(local) + "\\Low"};
    EXPECT_EQ(force::allowed_roots(), expected);

    SetEnvironmentVariableW(L"ProgramData", L"C:\\");
    SetEnvironmentVariableW(L"APPDATA", L"C:\\");
    EXPECT_EQ(force::allowed_roots(), expected);
    EXPECT_EQ(verdict_text(depth_base + L"\\b\\c\\d\\e"), "路径层级过深（5 层），已拒绝操作");
    EXPECT_EQ(verdict_text(profile + L"\\Contacts\\PimbelApp"),
              "「users」下的用户目录不在允许范围内，已拒绝操作");
    SetEnvironmentVariableW(L"APPDATA", roaming.c_str());

    const auto drives = force::fixed_drive_roots();
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
}

// Documents moved to a folder outside the profile, through the shell's own registration: that folder
// and every folder holding it are refused; folders beside it are not.
TEST_F(DeletionPolicyTest, UserFoldersAreProtectedWhereverTheyLive) {
    const auto saved =
        platform::read_string_value(platform::open_key(HKEY_CURRENT_USER, shell_folders).get(), L"Personal");
    set_string(HKEY_CURRENT_USER, shell_folders, L"Personal", relocated + L"\\Docs", REG_EXPAND_SZ);
    const std::string documents = platform::known_folder_path(FOLDERID_Documents).value_or("");
    const std::string relocated_docs = verdict_text(relocated + L"\\Docs");
    const std::string relocated_parent = verdict_text(relocated);
    const std::string beside = verdict_text(relocated + L"\\Other");
    const std::string inside = verdict_text(relocated + L"\\Docs\\Old");
    set_string(HKEY_CURRENT_USER, shell_folders, L"Personal", platform::to_wide(saved.value_or("")),
               REG_EXPAND_SZ);

    ASSERT_EQ(documents, platform::from_wide(relocated) + "\\Docs");
    EXPECT_EQ(relocated_docs, held("Docs"));
    EXPECT_EQ(relocated_parent, held("PimbelRelocated"));
    EXPECT_EQ(beside, "pass");
    EXPECT_EQ(inside, "pass");
}

// Wine's profile links its Desktop into the host's home folder: judged on where it leads, that
// folder is the user's Desktop, never something to delete. (Only judged here: nothing is deleted.)
TEST_F(DeletionPolicyTest, TheProfileDesktopIsRefusedWhereverItLeads) {
    const std::string desktop = platform::from_wide(known(FOLDERID_Desktop));
    const auto canonical = platform::canonical_path(desktop);
    const std::string target =
        std::string(core::path_file_name(force::display_path(canonical ? *canonical : "")).value_or(""));
    const std::string text = verdict_text(known(FOLDERID_Desktop));
    // A real Desktop folder below the profile meets the user-folder component rule first.
    EXPECT_TRUE(text == held(target) || text == "「users」下的用户目录不在允许范围内，已拒绝操作") << text;
    EXPECT_FALSE(check_deletable_path(platform::from_wide(profile)).passed());
}

TEST_F(DeletionPolicyTest, InsideRootCanonicalisesTheRoot) {
    const std::string app = "\\\\?\\C:\\Program Files\\PimbelVendor\\App";
    EXPECT_TRUE(force::is_inside_root(app, "c:\\PROGRAM FILES"));
    EXPECT_TRUE(force::is_inside_root(app, "C:\\"));
    EXPECT_FALSE(force::is_inside_root(app, "C:\\Program Files\\PimbelVendor\\App"));
    EXPECT_FALSE(force::is_inside_root(app, "C:\\Program Files\\no such root"));
    EXPECT_FALSE(force::is_inside_root(app, "C:\\Program"));
}

} // namespace
} // namespace pimbel::testing
