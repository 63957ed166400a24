/*
 * Checks how uninstall history is read from and written to its JSON text, and how the in-memory
 * list is kept. parse_history is all-or-nothing: one bad entry or stray text yields an empty list.
 * serialize_history writes a fixed indented layout that parse_history reads back to equal entries.
 * add_to_history keeps one entry per exact name, newest first, at most 200 in all. mark_cleaned
 * sets the leftover flag by name, and history_entry_for builds an entry from an installed program.
 */
#include "store/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::store {
namespace {

// The publisher, uninstall string and icon are constant and the install location derives from the
// name, so entries differ only in name, flag and timestamp.
HistoryEntry entry(const std::string& name, bool cleaned = false,
                   const std::string& at = "2025-03-07T09:05:02Z") {
    return HistoryEntry{name, "Vendor", "C:\\Apps\\" + name, "u.exe /x", "C:\\Apps\\i.ico", at, cleaned};
}

// A complete entry with all seven keys, spread over two lines so white space between tokens is
// part of what the reader accepts.
const char* const full_entry =
    R"({"name": "A", "publisher": "P", "installLocation": "L", "uninstallString": "U",
    "iconSource": "I", "uninstalledAt": "2025-03-07T09:05:02Z", "leftoverCleaned": true})";

// A missing leftoverCleaned defaults to false, and an unknown key is skipped whatever its value.
// The other six keys must be present as strings. Any failure, such as a null, a wrong type, a
// duplicate key, a non-array top level or trailing text, returns an empty list rather than the
// entries read so far. The case with one good entry before a bad one shows this.
TEST(HistoryReading, TableOfFiles) {
    const HistoryEntry a{"A", "P", "L", "U", "I", "2025-03-07T09:05:02Z", true};
    HistoryEntry a_not_cleaned = a;
    a_not_cleaned.leftoverCleaned = false;
    struct Case {
        const char* name;
        std::string text;
        std::vector<HistoryEntry> expected;
    };
    const std::vector<Case> cases = {
        {"empty array", " [ ] ", {}},
        {"one full entry", std::string("[") + full_entry + "]", {a}},
        {"missing leftoverCleaned is false",
         R"([{"name":"A","publisher":"P","installLocation":"L","uninstallString":"U","iconSource":"I",)"
         R"("uninstalledAt":"2025-03-07T09:05:02Z","extra":[1]}])",
         {a_not_cleaned}},
        {"entry lacking installLocation empties all",
         std::string("[") + full_entry +
             R"(, {"name":"B","publisher":"","uninstallString":"","iconSource":"","uninstalledAt":""}])",
         {}},
        {"null string",
         R"([{"name":null,"publisher":"","installLocation":"","uninstallString":"","iconSource":"",)"
         R"("uninstalledAt":""}])",
         {}},
        {"string for leftoverCleaned",
         R"([{"name":"A","publisher":"","installLocation":"","uninstallString":"",)"
         R"("iconSource":"","uninstalledAt":"","leftoverCleaned":"yes"}])",
         {}},
        {"duplicate key",
         R"([{"name":"A","name":"B","publisher":"","installLocation":"","uninstallString":"",)"
         R"("iconSource":"","uninstalledAt":""}])",
         {}},
        {"object at top", full_entry, {}},
        {"element not an object", "[1]", {}},
        {"trailing text", std::string("[") + full_entry + "] ,", {}},
        {"not JSON", "garbage", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_history(c.text), c.expected) << c.name;
    }
}

// An empty list is written as [] with no line breaks. Otherwise each object is indented two spaces
// and its keys four, backslashes are doubled, non-ASCII names are written as they are, and nothing
// follows the closing bracket.
TEST(HistoryWriting, ExactFileForms) {
    EXPECT_EQ(serialize_history({}), "[]");
    const std::vector<HistoryEntry> two = {entry("微信", true), HistoryEntry{"", "", "", "", "", "", false}};
    const std::string text = serialize_history(two);
    EXPECT_EQ(text, "[\n"
                    "  {\n"
                    "    \"name\": \"微信\",\n"
                    "    \"publisher\": \"Vendor\",\n"
                    "    \"installLocation\": \"C:\\\\Apps\\\\微信\",\n"
                    "    \"uninstallString\": \"u.exe /x\",\n"
                    "    \"iconSource\": \"C:\\\\Apps\\\\i.ico\",\n"
                    "    \"uninstalledAt\": \"2025-03-07T09:05:02Z\",\n"
                    "    \"leftoverCleaned\": true\n"
                    "  },\n"
                    "  {\n"
                    "    \"name\": \"\",\n"
                    "    \"publisher\": \"\",\n"
                    "    \"installLocation\": \"\",\n"
                    "    \"uninstallString\": \"\",\n"
                    "    \"iconSource\": \"\",\n"
                    "    \"uninstalledAt\": \"\",\n"
                    "    \"leftoverCleaned\": false\n"
                    "  }\n"
                    "]");
    // Even an entry made only of empty strings and false survives the round trip.
    EXPECT_EQ(parse_history(text), two);
}

// The earlier A is removed and the new one goes in at index 0 with its own flag and stamp, while B
// and C keep their relative order.
TEST(HistoryList, SameNameIsReplacedAtTheFront) {
    std::vector<HistoryEntry> history = {entry("B"), entry("A", true, "old"), entry("C")};
    add_to_history(history, entry("A", false, "new"));
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], entry("A", false, "new"));
    EXPECT_EQ(history[1].name, "B");
    EXPECT_EQ(history[2].name, "C");

    // Names compare exactly: another letter case or a trailing space is another program.
    add_to_history(history, entry("a"));
    add_to_history(history, entry("A "));
    EXPECT_EQ(history.size(), 5u);
}

TEST(HistoryList, KeepsTheNewest200) {
    std::vector<HistoryEntry> history;
    for (int i = 0; i < 200; ++i) {
        add_to_history(history, entry(std::string("P").append(std::to_string(i))));
    }
    ASSERT_EQ(history.size(), 200u);
    EXPECT_EQ(history.back().name, "P0");

    // Entries go in at the front, so the 201st distinct name pushes P0, the entry at the back, out
    // of the list.
    add_to_history(history, entry("P200"));
    ASSERT_EQ(history.size(), 200u);
    EXPECT_EQ(history.front().name, "P200");
    EXPECT_EQ(history.back().name, "P1");

    // Re-recording a listed name makes room instead of dropping the oldest.
    add_to_history(history, entry("P1"));
    ASSERT_EQ(history.size(), 200u);
    EXPECT_EQ(history.front().name, "P1");
    // P1 sat at the back, so removing it before the insert leaves P2 as the last entry.
    EXPECT_EQ(history.back().name, "P2");
}

// Every entry named A gets the flag, and the result is true when at least one entry actually
// changed. The first call changes index 0 only. The repeat and the unknown name change nothing,
// and clearing changes both.
TEST(HistoryList, MarkCleanedChangesEveryMatchAndReportsChange) {
    std::vector<HistoryEntry> history = {entry("A"), entry("B"), entry("A", true)};
    EXPECT_TRUE(mark_cleaned(history, "A", true));
    EXPECT_TRUE(history[0].leftoverCleaned);
    EXPECT_FALSE(history[1].leftoverCleaned);
    EXPECT_TRUE(history[2].leftoverCleaned);
    EXPECT_FALSE(mark_cleaned(history, "A", true));
    EXPECT_FALSE(mark_cleaned(history, "missing", true));
    EXPECT_TRUE(mark_cleaned(history, "A", false));
    EXPECT_FALSE(history[0].leftoverCleaned || history[2].leftoverCleaned);
}

// The program's id and version have no place in the entry; the timestamp and cleaned flag come
// from the arguments.
TEST(HistoryList, EntryCopiesTheProgramFields) {
    inventory::InstalledProgram p;
    p.id = "hkcu:X";
    p.name = "X";
    p.publisher = "Pub";
    p.installLocation = "C:\\X";
    p.uninstallString = "C:\\X\\u.exe";
    p.iconSource = "C:\\X\\x.exe";
    p.version = "1.0";
    EXPECT_EQ(
        history_entry_for(p, "2025-03-07T09:05:02Z", true),
        (HistoryEntry{"X", "Pub", "C:\\X", "C:\\X\\u.exe", "C:\\X\\x.exe", "2025-03-07T09:05:02Z", true}));
}

} // namespace
} // namespace pimbel::store
