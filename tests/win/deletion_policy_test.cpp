// The deletion gate on real folders: canonicalisation through short names, ".." and links, the
// allowed roots taken from the environment of the moment, and the depth rule on drive C:.
#include <gtest/gtest.h>

#include <algorithm>

#include "force/deletion_policy.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

using force::check_deletable_path;

const std::wstring base = L"C:\\pimbel-policy";
const std::wstring depth_base = L"C:\\pimbel-depth";
const std::wstring vendor_data = L"C:\\ProgramData\\PimbelVendor";
const std::wstring microsoft_data = L"C:\\ProgramData\\Microsoft\\PimbelFoo";

std::string verdict_text(const std::wstring& path) {
    const force::PathVerdict verdict = check_deletable_path(platform::from_wide(path));
    return verdict.passed() ? "pass" : verdict.refusal();
}

void set_env(const wchar_t* name, const std::wstring& value) {
    SetEnvironmentVariableW(name, value.c_str());
}

class DeletionPolicyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        require_wine();
        TearDownTestSuite();
        for (const std::wstring& dir : {
                 base + L"\\Program Files\\Vendor\\App\\Backup",
                 base + L"\\Program Files\\Vendor\\WinSxS\\x",
                 base + L"\\Program Files\\Common Files\\Vendor",
                 base + L"\\Windows\\Temp\\x",
                 base + L"\\Users\\Bob\\Desktop\\App",
                 base + L"\\Users\\Bob\\AppData\\Roaming\\App",
                 base + L"\\Users\\Bob\\AppData\\LocalLow\\App",
                 base + L"\\Users\\Bob\\AppData\\Local\\Low\\App",
                 depth_base + L"\\b\\c\\d\\e",
                 vendor_data + L"\\Microsoft\\x",
                 microsoft_data,
             }) {
            make_dirs(dir);
        }
        make_symlink(base + L"\\Program Files\\Vendor\\WinLink", L"C:\\windows");
        make_symlink(base + L"\\Program Files\\Vendor\\FontsLink", L"C:\\windows\\Fonts");
        make_symlink(base + L"\\Windows\\AppLink", base + L"\\Program Files\\Vendor\\App");
    }

    static void TearDownTestSuite() {
        remove_test_tree(base);
        remove_test_tree(depth_base);
        remove_test_tree(vendor_data);
        remove_test_tree(microsoft_data);
    }

    void SetUp() override {
        set_env(L"ProgramFiles", base + L"\\Program Files");
        SetEnvironmentVariableW(L"ProgramFiles(x86)", nullptr);
        set_env(L"ProgramData", L"C:\\ProgramData");
        set_env(L"LOCALAPPDATA", base + L"\\Users\\Bob\\AppData\\Local");
        set_env(L"APPDATA", base + L"\\Users\\Bob\\AppData\\Roaming");
    }
};

TEST_F(DeletionPolicyTest, JudgesRealFoldersOnTheirCanonicalPaths) {
    struct Case {
        std::wstring path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {L"C:\\", "拒绝操作驱动器根目录"},
        {base + L"\\Program Files", "「Program Files」属于系统/共享目录，已拒绝操作"},
        {base + L"\\Program Files\\Vendor\\App", "pass"},
        {base + L"\\PROGRAM FILES\\vendor\\app\\", "pass"},
        {base + L"\\Program Files\\Vendor\\App\\Backup", "「Backup」属于系统/共享目录，已拒绝操作"},
        {base + L"\\Program Files\\Vendor\\WinSxS\\x", "「WinSxS」属于系统目录，已拒绝操作"},
        {base + L"\\Program Files\\Common Files\\Vendor", "pass"},
        {base + L"\\Windows\\Temp\\x", "「Windows」属于系统目录，已拒绝操作"},
        {microsoft_data, "ProgramData\\Microsoft 属于系统目录，已拒绝操作"},
        {vendor_data + L"\\Microsoft\\x", "pass"},
        {base + L"\\Users\\Bob\\Desktop\\App", "「Users」下的用户目录不在允许范围内，已拒绝操作"},
        {base + L"\\Users\\Bob\\AppData\\Roaming\\App", "pass"},
        {base + L"\\Users\\Bob\\AppData\\LocalLow\\App", "「Users」下的用户目录不在允许范围内，已拒绝操作"},
        {base + L"\\Users\\Bob\\AppData\\Local\\Low\\App", "pass"},
        {depth_base, "pass"},
        {depth_base + L"\\b\\c\\d", "pass"},
        {depth_base + L"\\b\\c\\d\\e", "路径层级过深（5 层），已拒绝操作"},
        // "..", and links in both directions: only where the path ends up counts.
        {base + L"\\Program Files\\Vendor\\..\\..\\..\\windows\\system32",
         "「system32」属于系统/共享目录，已拒绝操作"},
        {base + L"\\Program Files\\Vendor\\WinLink", "「windows」属于系统/共享目录，已拒绝操作"},
        {base + L"\\Program Files\\Vendor\\FontsLink", "「windows」属于系统目录，已拒绝操作"},
        {base + L"\\Windows\\AppLink", "pass"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdict_text(c.path), c.expected) << platform::from_wide(c.path);
    }
}

TEST_F(DeletionPolicyTest, ShortNamesResolveToTheLongName) {
    const std::wstring long_name = base + L"\\Program Files";
    std::wstring short_name(1024, L'\0');
    short_name.resize(GetShortPathNameW(long_name.c_str(), short_name.data(), 1024));
    ASSERT_NE(short_name.find(L'~'), std::wstring::npos) << platform::from_wide(short_name);
    EXPECT_EQ(verdict_text(short_name), "「Program Files」属于系统/共享目录，已拒绝操作");
}

TEST_F(DeletionPolicyTest, RefusesPathsThatCannotBeResolved) {
    for (const std::wstring& path : {base + L"\\missing", base + L"\\missing\\deeper", std::wstring()}) {
        const std::string text = verdict_text(path);
        EXPECT_TRUE(text.starts_with("无法解析路径：")) << text;
        EXPECT_TRUE(text.ends_with(")") && text.find("(os error ") != std::string::npos) << text;
    }
    const force::PathVerdict nul = check_deletable_path(std::string("C:\\windows\0\\x", 14));
    EXPECT_EQ(nul.refusal(), "无法解析路径：" + platform::system_error_text(ERROR_INVALID_NAME));
}

TEST_F(DeletionPolicyTest, RootsAreReadAfreshOnEveryCall) {
    const std::string local = platform::from_wide(base) + "\\Users\\Bob\\AppData\\Local";
    EXPECT_EQ(force::allowed_roots(),
              (std::vector<std::string>{platform::from_wide(base) + "\\Program Files", "C:\\ProgramData",
                                        local, platform::from_wide(base) + "\\Users\\Bob\\AppData\\Roaming",
                                        local + "\\Low"}));
    EXPECT_EQ(verdict_text(base + L"\\Users\\Bob\\AppData\\Roaming\\App"), "pass");

    SetEnvironmentVariableW(L"APPDATA", L"");
    set_env(L"LOCALAPPDATA", L"C:\\Elsewhere\\");
    EXPECT_EQ(force::allowed_roots(),
              (std::vector<std::string>{platform::from_wide(base) + "\\Program Files", "C:\\ProgramData",
                                        "C:\\Elsewhere\\", "C:\\Elsewhere\\Low"}));
    EXPECT_EQ(verdict_text(base + L"\\Users\\Bob\\AppData\\Roaming\\App"),
              "「Users」下的用户目录不在允许范围内，已拒绝操作");

    const auto drives = force::fixed_drive_roots();
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
    EXPECT_NE(std::find(drives.begin(), drives.end(), "Z:\\"), drives.end());
}

TEST_F(DeletionPolicyTest, InsideRootCanonicalisesTheRoot) {
    const std::string app = "\\\\?\\C:\\pimbel-policy\\Program Files\\Vendor\\App";
    EXPECT_TRUE(force::is_inside_root(app, "c:\\PIMBEL-POLICY\\program files"));
    EXPECT_TRUE(force::is_inside_root(app, "C:\\"));
    EXPECT_FALSE(force::is_inside_root(app, "C:\\pimbel-policy\\Program Files\\Vendor\\App"));
    EXPECT_FALSE(force::is_inside_root(app, "C:\\pimbel-policy\\no such root"));
    EXPECT_FALSE(force::is_inside_root(app, "C:\\pimbel-policy\\Program"));
}

} // namespace
} // namespace pimbel::testing
