/*
 * Checks scan_registry_leftovers over an in-memory registry tree that can hold sealed, unopenable
 * keys. The scan searches vendor keys below the Software keys of HKCU, HKLM and HKLM's
 * WOW6432Node, in that order. It reports product subkeys whose names match a key, and a vendor key
 * itself only when it matches and no product below it does. Each item carries an id of the form
 * reg|hive|path, the full path, a kind, a confidence, a size and a count of subkeys below it.
 * count_subkeys is also checked on missing and leaf keys.
 */
#include "common/memory_registry_tree.h"
#include "leftover/match_keys.h"
#include "leftover/registry_leftovers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::leftover {
namespace {

using Keys = std::vector<std::string>;

using MemoryTree = testing::MemoryRegistryTree;

// Keeps the ids in scan order so a whole result, order included, can be compared at once.
std::vector<std::string> ids(const std::vector<LeftoverItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        out.push_back(item.id);
    }
    return out;
}

TEST(RegistryLeftovers, ProductKeysBeforeTheirVendorAndVendorsOnlyWithoutMatchingProducts) {
    MemoryTree tree;
    const Hive cu = Hive::current_user;
    tree.add(cu, "Software\\Zeta\\App");           // product matches: Zeta itself is never reported
    tree.add(cu, "Software\\Zeta\\Other");         // does not match
    tree.add(cu, "Software\\Zeta\\Appendix");      // 'app' is a 3-byte key: exact matches only
    tree.add(cu, "Software\\ZetaSoft\\Tools");     // vendor matches 'zeta' by prefix, no product does
    tree.add(cu, "Software\\Gadget\\ZETA Studio"); // product matches by prefix
    tree.add(cu, "Software\\Gadget\\Zeta Studio 2");
    tree.add(cu, "Software\\Unrelated\\Thing");
    // The results show that "zeta" matches regardless of case and also as a prefix, as with "ZETA
    // Studio" and "ZetaSoft".
    const Keys keys = {"zeta", "app"};

    const auto items = scan_registry_leftovers(tree, keys);
    EXPECT_EQ(ids(items), (std::vector<std::string>{
                              "reg|HKCU|Software\\Zeta\\App",
                              "reg|HKCU|Software\\ZetaSoft",
                              "reg|HKCU|Software\\Gadget\\ZETA Studio",
                              "reg|HKCU|Software\\Gadget\\Zeta Studio 2",
                          }));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].path, "HKEY_CURRENT_USER\\Software\\ZetaSoft");
    EXPECT_EQ(items[1].kind, "reg");
    // A hit on the vendor key alone is reported with low confidence, and registry items carry no
    // size.
    EXPECT_EQ(items[1].confidence, "low");
    EXPECT_EQ(items[1].sizeKb, 0u);
    EXPECT_EQ(items[1].count, 1u); // its one subkey, 'Tools'
}

// "7z" is among the names expected to be skipped, while the three-byte "Z-Q-X" is searched.
TEST(RegistryLeftovers, SkippedAndShortVendorsAreNeverSearched) {
    MemoryTree tree;
    const Hive lm = Hive::local_machine;
    for (const char* vendor : {"Microsoft", "Classes", "Policies", "Clients", "RegisteredApplications",
                               "Windows NT", "PimbelUninstaller", "7z", "A B", "-?-"}) {
        tree.add(lm, std::string("SOFTWARE\\") + vendor + "\\Zeta");
    }
    tree.add(lm, "SOFTWARE\\Microsoft Corporation\\Zeta"); // not a skip name once normalised
    tree.add(lm, "SOFTWARE\\Z-Q-X\\Zeta");                 // 3 bytes: long enough to search
    // Here Wow6432Node is skipped as a vendor, yet below the WOW6432Node root its own vendors are
    // searched like any others.
    tree.add(lm, "SOFTWARE\\Wow6432Node\\Zeta");           // never a vendor of the 64-bit tree
    tree.add(lm, "SOFTWARE\\WOW6432Node\\Vendor\\Zeta");
    const auto items = scan_registry_leftovers(tree, {"zeta"});
    EXPECT_EQ(ids(items), (std::vector<std::string>{
                              "reg|HKLM|SOFTWARE\\Microsoft Corporation\\Zeta",
                              "reg|HKLM|SOFTWARE\\Z-Q-X\\Zeta",
                              "reg|HKLM|SOFTWARE\\WOW6432Node\\Vendor\\Zeta",
                          }));
}

// The keys are added HKLM first, but the items come out HKCU, HKLM, then HKLM WOW6432Node.
TEST(RegistryLeftovers, AllThreeRootsInOrderWithTheirOwnIds) {
    MemoryTree tree;
    tree.add(Hive::local_machine, "SOFTWARE\\WOW6432Node\\Vendor\\Zeta");
    tree.add(Hive::local_machine, "SOFTWARE\\Vendor\\Zeta");
    tree.add(Hive::current_user, "Software\\Vendor\\Zeta");
    tree.add(Hive::current_user, "Software\\Vendor\\Zeta\\Sub\\Deeper");
    const auto items = scan_registry_leftovers(tree, {"zeta"});
    EXPECT_EQ(ids(items), (std::vector<std::string>{
                              "reg|HKCU|Software\\Vendor\\Zeta",
                              "reg|HKLM|SOFTWARE\\Vendor\\Zeta",
                              "reg|HKLM|SOFTWARE\\WOW6432Node\\Vendor\\Zeta",
                          }));
    ASSERT_EQ(items.size(), 3u);
    // Nested subkeys count too: Sub and Deeper make 2.
    EXPECT_EQ(items[0].count, 2u);
    // The id abbreviates the hive, while the path spells out its full name.
    EXPECT_EQ(items[2].path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor\\Zeta");
}

TEST(RegistryLeftovers, UnopenableKeysAreSkippedOrCountedOnce) {
    MemoryTree tree;
    const Hive cu = Hive::current_user;
    tree.add(cu, "Software\\Locked\\Zeta");
    // "Locked" does not match "zeta", so with its products unlisted nothing at all is reported for
    // it.
    tree.seal(cu, "Software\\Locked"); // its products cannot be listed: the vendor rule decides
    tree.add(cu, "Software\\Zeta Labs\\Zeta\\a\\a1");
    tree.add(cu, "Software\\Zeta Labs\\Zeta\\a\\a2");
    tree.add(cu, "Software\\Zeta Labs\\Zeta\\b\\b1\\b2");
    tree.seal(cu, "Software\\Zeta Labs\\Zeta\\b"); // counts once, its own subkeys unseen
    tree.add(cu, "Software\\Zeta Labs\\Zeta\\c");

    const auto items = scan_registry_leftovers(tree, {"zeta"});
    ASSERT_EQ(ids(items), (std::vector<std::string>{"reg|HKCU|Software\\Zeta Labs\\Zeta"}));
    EXPECT_EQ(items[0].count, 5u); // a, a1, a2, b, c

    // A key that does not exist and a key with no subkeys both count 0.
    EXPECT_EQ(count_subkeys(tree, cu, "Software\\Nowhere"), 0u);
    EXPECT_EQ(count_subkeys(tree, cu, "Software\\Zeta Labs\\Zeta\\c"), 0u);
    // An empty tree and an empty key list each give no items.
    EXPECT_TRUE(scan_registry_leftovers(MemoryTree(), {"zeta"}).empty());
    EXPECT_TRUE(scan_registry_leftovers(tree, {}).empty());
}

} // namespace
} // namespace pimbel::leftover
