/*
 * Tests the folder rules used to find a program's leftover folders. These cover the folders its
 * own identity points at, the parent of a path, and a case-folded set of paths already seen. They
 * also cover matching listed root folders and their children against match keys, and whether a
 * folder is or holds an installed folder. match_listed_folders reads and updates a SeenPaths, so
 * the order of calls on one set changes what they report.
 */
#include "leftover/folder_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/normalize.h"

namespace pimbel::leftover {
namespace {

using Paths = std::vector<std::string>;

TEST(FolderRules, OwnFolderCandidatesInOrder) {
    struct Case {
        const char* what;
        ProgramIdentity identity;
        Paths candidates;
    };
    // The identity's third, fourth and fifth texts are the install location, uninstall command and
    // icon path, and candidates come in that order. The location is trimmed of blanks and quotes
    // but otherwise kept. The other two are cut down to the folder holding their executable, so a
    // bare name or no executable gives nothing.
    const std::vector<Case> cases = {
        {"location kept as written, trailing separator included",
         {"App", "", "  \"C:\\Program Files\\Vendor\\App\\\"\t", "", ""},
         {"C:\\Program Files\\Vendor\\App\\"}},
        {"folders of the uninstaller and the icon",
         {"App", "", "", "\"C:\\Program Files\\Vendor\\App\\unins000.exe\" /SILENT",
          "C:\\App\\Icon\\app.exe"},
         {"C:\\Program Files\\Vendor\\App", "C:\\App\\Icon"}},
        {"unquoted command with arguments",
         {"", "", "", "C:\\Program Files\\Vendor\\App\\uninst.exe /S", ""},
         {"C:\\Program Files\\Vendor\\App"}},
        {"a drive root counts as two components", {"", "", "", "C:\\uninst.exe", ""}, {"C:\\"}},
        {"bare names and one-component relatives give nothing",
         {"", "", "", "MsiExec.exe /X{1234}", "App\\app.exe"},
         {}},
        {"no executable, no folder", {"", "", " \"\" ", "C:\\App\\readme.txt", "C:\\App\\app.exe,0"}, {}},
        {"duplicates are left to the seen set",
         {"", "", "C:\\App", "C:\\App\\u.exe", "c:\\app\\a.exe"},
         {"C:\\App", "C:\\App", "c:\\app"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(own_folder_candidates(c.identity), c.candidates) << c.what;
    }
}

// Doubled separators before the name are dropped along with it, and forward slashes count as
// separators. A drive root or empty text has no parent.
TEST(FolderRules, ParentFolder) {
    EXPECT_EQ(parent_folder("C:\\App\\\\u.exe"), "C:\\App");
    EXPECT_EQ(parent_folder("\\App\\u.exe"), "\\App");
    EXPECT_EQ(parent_folder("D:/Tools/x.exe"), "D:/Tools");
    EXPECT_EQ(parent_folder("C:\\"), std::nullopt);
    EXPECT_EQ(parent_folder(""), std::nullopt);
}

// Only letter case is folded, non-ASCII letters such as Ä included. No trailing separator or short
// 8.3 name is resolved, so such spellings count as new paths.
TEST(FolderRules, SeenPathsCompareLowerCasedText) {
    SeenPaths seen;
    EXPECT_TRUE(seen.insert("C:\\Program Files\\Ä"));
    EXPECT_FALSE(seen.insert("c:\\program files\\ä"));
    EXPECT_TRUE(seen.insert("C:\\Program Files\\Ä\\")); // a trailing separator is another text
    EXPECT_TRUE(seen.insert("C:\\PROGRA~1\\Ä"));
}

// Builds a listed folder as the scan would: the full path and the normalised name that match keys
// are compared with.
ListedFolder listed(const std::string& parent, const std::string& name) {
    return {parent + "\\" + name, core::normalize_name(name)};
}

// Builds a root's top-level folder with its direct children, each child path formed below the
// folder's own path.
TopFolder top(const std::string& root, const std::string& name, const std::vector<std::string>& children) {
    TopFolder folder{listed(root, name), {}};
    for (const std::string& child : children) {
        folder.children.push_back(listed(folder.folder.path, child));
    }
    return folder;
}

// A top folder with a matching child is replaced by that child. ZETA-2 normalises to zeta2 and so
// matches zeta. The Vendor child zeta is left out because its lower-cased path was already seen.
// Results follow the listing order, root by root.
TEST(FolderRules, MatchingChildrenStandForTheirFolder) {
    const std::string pf = "C:\\Program Files";
    const std::string data = "C:\\ProgramData";
    const std::vector<RootListing> roots = {
        {
            top(pf, "Zeta", {"Zeta App", "Other"}), // children match: Zeta itself is not reported
            top(pf, "ZetaSoft", {"Other"}),         // no child matches: the folder matches itself
            top(pf, "Common Files", {"Zeta"}),      // protected: never entered
            top(pf, "Zeta Tools", {}),
            top(pf, "QQ", {}), // too short to match
            top(pf, "Vendor", {"zeta", "Nothing", "ZETA-2"}),
        },
        {
            top(data, "Vendor", {"Zeta App"}),
        },
    };
    SeenPaths seen;
    seen.insert("c:\\program files\\vendor\\zeta"); // found by an earlier phase
    EXPECT_EQ(match_listed_folders(roots, {"zeta"}, seen),
              (Paths{pf + "\\Zeta\\Zeta App", pf + "\\ZetaSoft", pf + "\\Zeta Tools", pf + "\\Vendor\\ZETA-2",
                     data + "\\Vendor\\Zeta App"}));
    // A second pass finds everything seen already; an empty key list matches nothing.
    EXPECT_TRUE(match_listed_folders(roots, {"zeta"}, seen).empty());
    SeenPaths fresh;
    EXPECT_TRUE(match_listed_folders(roots, {}, fresh).empty());
}

// A matching child keeps its parent out even when the child itself is already seen, so neither is
// reported.
TEST(FolderRules, SeenChildrenStillKeepTheirVendorFolderOut) {
    const std::vector<RootListing> roots = {{top("C:\\x", "Zeta", {"Zeta"})}};
    SeenPaths seen;
    seen.insert("C:\\x\\Zeta\\Zeta");
    EXPECT_TRUE(match_listed_folders(roots, {"zeta"}, seen).empty());
}

// Comparison is by whole component and ignores case, so App does not hold App2. A folder holds
// itself but not its parent, and an empty folder holds nothing.
TEST(FolderRules, HoldsInstalledFolderComponentByComponent) {
    struct Case {
        const char* folder;
        const char* installed;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"\\\\?\\C:\\Program Files\\Vendor", "\\\\?\\C:\\Program Files\\Vendor\\App", true},
        {"\\\\?\\C:\\Program Files\\Vendor\\App", "\\\\?\\C:\\Program Files\\Vendor\\App", true},
        {"\\\\?\\C:\\Program Files\\vendor\\APP", "\\\\?\\c:\\Program Files\\Vendor\\App", true},
        {"\\\\?\\C:\\Program Files\\Vendor\\App", "\\\\?\\C:\\Program Files\\Vendor\\App2", false},
        {"\\\\?\\C:\\Program Files\\Vendor\\App2", "\\\\?\\C:\\Program Files\\Vendor\\App", false},
        {"\\\\?\\C:\\Program Files\\Vendor\\App\\Cache", "\\\\?\\C:\\Program Files\\Vendor\\App", false},
        {"\\\\?\\D:\\Vendor", "\\\\?\\C:\\Vendor\\App", false},
        {"", "\\\\?\\C:\\Vendor", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holds_installed_folder(c.folder, c.installed), c.holds) << c.folder << " / " << c.installed;
    }
}

} // namespace
} // namespace pimbel::leftover
