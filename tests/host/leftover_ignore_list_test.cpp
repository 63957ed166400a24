/*
 * Tests is_ignored, which hides a path when a list entry equals it or is one of its ancestor
 * folders. Text is compared case-folded, with either slash as separator and surrounding blanks
 * removed.
 */
#include "leftover/ignore_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::leftover {
namespace {

TEST(IsIgnored, HidesAnEntryAndEverythingBelowIt) {
    struct Case {
        std::string path;
        std::vector<std::string> list;
        bool ignored;
    };
    // The entry's trailing separator does not matter: it matches D:\Games and anything below it,
    // but not D:\GamesOld or D:\Game.
    const std::vector<std::string> games = {"D:\\Games\\"};
    const std::vector<Case> cases = {
        {"d:\\games\\x", games, true},
        {"D:/Games", games, true},
        {"D:\\GamesOld", games, false},
        {"D:\\Game", games, false},
        {"  D:\\GAMES\\Sub\\Deep\\  ", games, true},
        {"", games, false},
        {"   ", {"   "}, false},
        {"C:\\App", {"", "  ", "\\", "C:\\App"}, true}, // empty entries are skipped, not matches
        {"C:\\Apps", {"", "C:\\App"}, false},
        {"HKEY_CURRENT_USER\\Software\\Vendor\\App", {"hkey_current_user\\software\\vendor"}, true},
        {"HKEY_CURRENT_USER\\Software\\VendorX", {"HKEY_CURRENT_USER\\Software\\Vendor"}, false},
        {"C:\\ÄPFEL\\x", {"c:\\äpfel"}, true}, // full Unicode lower-casing on both sides
        {"C:\\App", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_ignored(c.path, c.list), c.ignored) << c.path;
    }
}

} // namespace
} // namespace pimbel::leftover
