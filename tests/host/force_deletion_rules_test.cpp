#include "common/verbatim_path.h"
#include "force/deletion_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::force {
namespace {

const std::string root_refusal = "拒绝操作驱动器根目录";
const std::string out_of_scope =
    "路径不在允许清理的范围（Program Files / ProgramData / AppData / 磁盘程序目录）内";

using testing::verbatim;

// %ProgramFiles%, %ProgramData%, %LOCALAPPDATA% and %APPDATA% as in a usual profile of user Bob
// (Local\Low does not exist, so it has no canonical form); C: and D: are fixed, E: is removable; the
// profile, Desktop and Documents in their usual places.
PolicyRoots bob_roots() {
    return {{verbatim("C:\\Program Files"), verbatim("C:\\ProgramData"),
             verbatim("C:\\Users\\Bob\\AppData\\Local"), verbatim("C:\\Users\\Bob\\AppData\\Roaming")},
            {verbatim("C:\\"), verbatim("D:\\")},
            {verbatim("C:\\Users\\Bob"), verbatim("C:\\Users\\Bob\\Desktop"),
             verbatim("C:\\Users\\Bob\\Documents")},
            {},
            {}};
}

std::string verdict_text(const PathVerdict& verdict) {
    return verdict.passed() ? "pass" : verdict.refusal();
}

TEST(CheckCanonicalPath, DecidesEveryKindOfPath) {
    struct Case {
        std::string path; // canonical, without its verbatim prefix
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"C:\\", root_refusal},
        {"C:\\Program Files", "「Program Files」属于系统/共享目录，已拒绝操作"},
        {"C:\\Program Files\\Vendor\\App", "pass"},
        {"C:\\Program Files\\Vendor\\App\\Backup", "「Backup」属于系统/共享目录，已拒绝操作"},
        {"C:\\Program Files\\Vendor\\WinSxS\\x", "「WinSxS」属于系统目录，已拒绝操作"},
        {"C:\\PimbelQuarantine\\20261217T020000Z-1\\0", "「PimbelQuarantine」是澄岚的隔离区，已拒绝操作"},
        {"D:\\pimbelquarantine", "「pimbelquarantine」是澄岚的隔离区，已拒绝操作"},
        {"C:\\Windows\\Temp\\x", "「Windows」属于系统目录，已拒绝操作"},
        {"C:\\ProgramData\\Microsoft\\Foo", "ProgramData\\Microsoft 属于系统目录，已拒绝操作"},
        {"C:\\ProgramData\\Vendor\\Microsoft\\x", "pass"},
        {"C:\\Users\\Bob\\Desktop\\App", "「Users」下的用户目录不在允许范围内，已拒绝操作"},
        {"C:\\Users\\Bob\\AppData\\Roaming\\App", "pass"},
        {"C:\\Users\\Bob\\AppData\\LocalLow\\App", "「Users」下的用户目录不在允许范围内，已拒绝操作"},
        {"D:\\App", "pass"},
        {"D:\\Games\\Vendor\\App", "pass"},
        {"D:\\a\\b\\c\\d", "pass"},
        {"D:\\a\\b\\c\\d\\e", "路径层级过深（5 层），已拒绝操作"},
        {"E:\\App", out_of_scope},
        {"UNC\\server\\share\\dir", out_of_scope},
        // A link to the Windows folder is judged on its target; the last-name rule comes first.
        {"C:\\Windows", "「Windows」属于系统/共享目录，已拒绝操作"},
        {"C:\\Program Files\\Common Files\\Vendor", "pass"},
        {"C:\\Program Files\\Common Files", "「Common Files」属于系统/共享目录，已拒绝操作"},
        {"D:\\Windows (old)", "pass"},
        {"D:\\Win-Dows\\App", "「Win-Dows」属于系统目录，已拒绝操作"},
        {"D:\\Tools\\$Recycle.Bin\\x", "「$Recycle.Bin」属于系统目录，已拒绝操作"},
        {"D:\\System Volume Information", "「System Volume Information」属于系统/共享目录，已拒绝操作"},
        {"C:\\Users\\Bob\\AppData\\Roaming\\PimbelUninstaller",
         "「PimbelUninstaller」属于系统/共享目录，已拒绝操作"},
        {"C:\\Users\\Bob\\AppData\\Local\\Microsoft\\Edge",
         "pass"}, // Microsoft is refused only below ProgramData
        {"D:\\ProgramData\\Microsoft\\x", "ProgramData\\Microsoft 属于系统目录，已拒绝操作"},
        {"C:\\ProgramData\\MicrosoftFoo\\x", "pass"},
        {"C:\\Program Files\\Vendor\\boot\\x", "「boot」属于系统目录，已拒绝操作"},
        {"D:\\Users", "「Users」属于系统/共享目录，已拒绝操作"},
        {"D:\\Users\\x", "「Users」下的用户目录不在允许范围内，已拒绝操作"},
        // The folder's real name as well as the old misspelling that stored ignore lists hold.
        {"C:\\Program Files\\NVIDIA Corporation", "「NVIDIA Corporation」属于系统/共享目录，已拒绝操作"},
        {"D:\\NVIDA Corporation", "「NVIDA Corporation」属于系统/共享目录，已拒绝操作"},
        {"C:\\Program Files\\NVIDIA Corporation\\PhysX", "pass"},
    };
    const PolicyRoots roots = bob_roots();
    for (const auto& c : cases) {
        EXPECT_EQ(verdict_text(check_canonical_path(verbatim(c.path), roots)), c.expected) << c.path;
    }
}

// Bob's roots with his Local folder moved to D:\Profile\Local through a junction: the system
// records it at its old place, which resolves to the new one.
PolicyRoots bob_roots_as_recorded() {
    PolicyRoots roots = bob_roots();
    roots.allowed[2] = verbatim("D:\\Profile\\Local");
    roots.allowed_as_recorded = {"C:\\Program Files", "C:\\ProgramData", "C:\\Users\\Bob\\AppData\\Local",
                                 "C:\\Users\\Bob\\AppData\\Roaming"};
    roots.user_folders_as_recorded = {"C:\\Users\\Bob", "C:\\Users\\Bob\\Desktop",
                                      "C:\\Users\\Bob\\Documents"};
    return roots;
}

TEST(CheckPathForms, RefusesWhenEitherTheGivenOrTheResolvedFormIsRefused) {
    struct Case {
        std::string given;     // the full path as registered, links not resolved
        std::string canonical; // where it leads, without its verbatim prefix
        std::string expected;
    };
    const std::string windows = "「Windows」属于系统目录，已拒绝操作";
    const std::vector<Case> cases = {
        // A protected folder moved to another drive through a junction keeps its protection.
        {"C:\\Windows\\Installer", "D:\\Moved\\Installer", windows},
        {"C:\\Windows\\Installer\\{GUID}", "D:\\Moved\\Installer\\{GUID}", windows},
        {"\\\\?\\C:\\Windows\\Installer", "D:\\Moved\\Installer", windows},
        {"C:\\Program Files", "D:\\Apps", "「Program Files」属于系统/共享目录，已拒绝操作"},
        {"C:\\ProgramData\\Microsoft\\Crypto", "D:\\Keys\\Crypto",
         "ProgramData\\Microsoft 属于系统目录，已拒绝操作"},
        {"C:\\Users\\Bob\\Documents\\Stuff", "D:\\Stuff", "「Users」下的用户目录不在允许范围内，已拒绝操作"},
        {"D:\\a\\b\\c\\d\\e", "D:\\e", "路径层级过深（5 层），已拒绝操作"},
        // The resolved form is judged first, as it always was.
        {"D:\\Link", "C:\\Windows", "「Windows」属于系统/共享目录，已拒绝操作"},
        {"D:\\Link\\x", "C:\\Windows\\x", windows},
        // Links between allowed places, and names written in another case, pass.
        {"D:\\Data\\App", "C:\\Program Files\\Vendor\\App", "pass"},
        {"c:\\users\\bob\\appdata\\roaming\\vendor", "C:\\Users\\Bob\\AppData\\Roaming\\Vendor", "pass"},
        {"C:\\Users\\Bob\\AppData\\Local\\Vendor\\App", "D:\\Profile\\Local\\Vendor\\App", "pass"},
        {"\\\\?\\C:\\Users\\Bob\\AppData\\Local\\App", "D:\\Profile\\Local\\App", "pass"},
        // A folder holding a user folder or an allowed root, by either name.
        {"C:\\Users\\Bob\\AppData\\Local", "D:\\Profile\\Local", "「Local」属于系统/共享目录，已拒绝操作"},
        {"D:\\Shortcut", "C:\\Users\\Bob\\Documents", "「Documents」属于系统/共享目录，已拒绝操作"},
        {"c:\\users\\bob\\appdata\\local", "D:\\Profile\\Store", "「local」属于系统/共享目录，已拒绝操作"},
    };
    const PolicyRoots roots = bob_roots_as_recorded();
    for (const auto& c : cases) {
        EXPECT_EQ(verdict_text(check_path_forms(c.given, verbatim(c.canonical), roots)), c.expected)
            << c.given << " -> " << c.canonical;
    }
    // Moved Documents: the recorded place is held by the folder above it even though it resolves
    // elsewhere.
    PolicyRoots moved = roots;
    moved.user_folders_as_recorded.push_back("D:\\Data\\Docs");
    EXPECT_EQ(verdict_text(check_given_form("d:\\data", moved)), "「data」包含用户或系统文件夹，已拒绝操作");
    EXPECT_EQ(verdict_text(check_given_form("D:\\Data\\Docs2", moved)), "pass");
}

TEST(CheckCanonicalPath, RefusesRootsAndPathsWithoutParent) {
    const PolicyRoots roots = bob_roots();
    for (const std::string path : {"", "\\\\?\\C:\\", "\\\\?\\C:", "C:\\", "\\", "\\\\server\\share", "x"}) {
        EXPECT_EQ(verdict_text(check_canonical_path(path, roots)), root_refusal) << path;
    }
}

TEST(CheckCanonicalPath, CountsDepthFromTheFirstContainingDriveOnly) {
    // With a nested drive root listed first, depth is counted from it; only that root is tried.
    const PolicyRoots nested{{}, {verbatim("D:\\Mount"), verbatim("D:\\")}, {}, {}, {}};
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("D:\\Mount\\a\\b\\c\\d"), nested)), "pass");
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("D:\\Mount\\a\\b\\c\\d\\e"), nested)),
              "路径层级过深（5 层），已拒绝操作");
    // No roots at all: nothing is in scope.
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("D:\\App"), {})), out_of_scope);
}

TEST(CheckCanonicalPath, UnusableRootsAllowNothing) {
    // An empty root must not contain every path, and a root never contains itself: it is refused as
    // holding an allowed root.
    const PolicyRoots odd{{"", verbatim("D:\\App")}, {}, {}, {}, {}};
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("C:\\Vendor\\App"), odd)), out_of_scope);
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("D:\\App"), odd)),
              "「App」包含用户或系统文件夹，已拒绝操作");
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("D:\\App\\x"), odd)), "pass");
}

TEST(CheckCanonicalPath, RefusesWhatHoldsUserFoldersOrAllowedRoots) {
    // Documents and the profile moved to D:, Program Files to D:\Apps.
    PolicyRoots roots = bob_roots();
    roots.allowed.push_back(verbatim("D:\\Apps"));
    roots.user_folders = {verbatim("C:\\Users\\Bob"), verbatim("C:\\Users\\Bob\\Desktop"),
                          verbatim("D:\\Data\\Docs"), verbatim("D:\\Profiles\\Bob")};
    const auto held = [](std::string_view name) {
        return "「" + std::string(name) + "」包含用户或系统文件夹，已拒绝操作";
    };
    struct Case {
        std::string path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"D:\\Data\\Docs", held("Docs")},
        {"D:\\Data", held("Data")},
        {"D:\\Profiles", held("Profiles")},
        {"D:\\Profiles\\Bob", held("Bob")},
        {"D:\\Apps", held("Apps")},
        {"D:\\Data\\Docs2", "pass"},
        {"D:\\Data\\Docs\\Vendor", "pass"}, // inside, not holding
        {"D:\\Apps\\Vendor\\a\\b\\c\\d", "pass"},
        // The rules on names and components come first.
        {"C:\\Users\\Bob", "「Users」下的用户目录不在允许范围内，已拒绝操作"},
        {"C:\\Users\\Bob\\AppData\\Roaming\\App", "pass"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdict_text(check_canonical_path(verbatim(c.path), roots)), c.expected) << c.path;
    }
}

TEST(CheckCanonicalPath, DriveAndShareRootsAreNoAllowedRoots) {
    // %ProgramData% set to "C:\" must not make all of drive C: an allowed root.
    const PolicyRoots roots{{verbatim("C:\\"), "\\\\?\\UNC\\server\\share", verbatim("C:\\Program Files")},
                            {verbatim("C:\\")},
                            {},
                            {},
                            {}};
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("C:\\Users\\Bob\\Desktop\\App"), roots)),
              "「Users」下的用户目录不在允许范围内，已拒绝操作");
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("C:\\a\\b\\c\\d\\e"), roots)),
              "路径层级过深（5 层），已拒绝操作");
    EXPECT_EQ(verdict_text(check_canonical_path("\\\\?\\UNC\\server\\share\\App", roots)), out_of_scope);
    EXPECT_EQ(verdict_text(check_canonical_path(verbatim("C:\\Program Files\\Vendor\\App"), roots)), "pass");
    EXPECT_FALSE(is_usable_allowed_root(verbatim("D:\\")));
    EXPECT_TRUE(is_usable_allowed_root(verbatim("D:\\Apps")));
}

TEST(CheckGivenPath, OnlyFullyQualifiedPathsAreJudged) {
    for (const std::string path : {"C:\\App", "c:/app", "\\\\?\\C:\\App", "\\\\server\\share\\App"}) {
        EXPECT_TRUE(check_given_path(path).passed()) << path;
    }
    // Each of these would be resolved against a current folder.
    for (const std::string path : {"C:", "C:App", ".", "Vendor\\App", "\\Vendor", "%SystemDrive%", ""}) {
        EXPECT_EQ(check_given_path(path).refusal(), "「" + path + "」不是完整路径，已拒绝操作") << path;
    }
}

TEST(CheckCanonicalPath, DefaultVerdictRefuses) {
    EXPECT_FALSE(PathVerdict().passed());
}

TEST(IsInsideCanonicalRoot, ComparesWholeComponentsExactly) {
    struct Case {
        std::string path;
        std::string root;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"\\\\?\\C:\\Program Files\\App", "\\\\?\\C:\\Program Files", true},
        {"\\\\?\\C:\\Program Files", "\\\\?\\C:\\Program Files", false},
        {"\\\\?\\C:\\Program Files\\", "\\\\?\\C:\\Program Files", false},
        {"\\\\?\\C:\\Program Files (x86)\\App", "\\\\?\\C:\\Program Files", false},
        {"\\\\?\\C:\\program files\\App", "\\\\?\\C:\\Program Files", false},
        {"\\\\?\\C:\\App", "\\\\?\\C:\\", true},
        {"\\\\?\\C:\\App", "C:\\", false}, // different prefixes: both sides must be canonical
        {"\\\\?\\D:\\App", "\\\\?\\C:\\", false},
        {"\\\\?\\C:\\App", "", false},
        {"\\\\?\\UNC\\srv\\share\\a", "\\\\?\\UNC\\srv\\share", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_inside_canonical_root(c.path, c.root), c.inside) << c.path << " in " << c.root;
    }
}

} // namespace
} // namespace pimbel::force
