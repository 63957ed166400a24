// The leftover scan commands through the devhost, on a prefix that reaches nothing of the host:
// folders under every scan root, registry keys under the three Software trees, dead shortcuts, the
// history groups and their marking, the ignore list, and the rule that keeps installed programs'
// folders out of every answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/remove_tree.h"
#include "platform/wide.h"
#include "store/history.h"
#include "support/advertised_shortcut.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/installers.h"
#include "support/msi_fixture.h"
#include "support/sandbox.h"
#include "support/shortcut_bytes.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

// These values are read once from the prefix's environment when the test binary starts. Every
// fixture path below is built from them, so the tests follow wherever the prefix puts these
// folders.
const std::string program_files = env("ProgramFiles");
const std::string program_files_x86 = env("ProgramFiles(x86)");
const std::string program_data = env("ProgramData");
const std::string local = env("LOCALAPPDATA");
const std::string roaming = env("APPDATA");
// The tests use this folder as the LocalLow root, and remove_fixtures removes it whole.
const std::string local_low = local + "\\Low";
const std::string desktop = env("USERPROFILE") + "\\Desktop";
const std::string start_menu = roaming + "\\Microsoft\\Windows\\Start Menu\\Programs";

// Every folder a test here creates at the top of a scan root, removed before and after each test.
const std::vector<std::string> fixture_folders = {
    program_files + "\\Zeta Quill",
    program_files_x86 + "\\ZQ Tools",
    program_data + "\\Nordwind",
    local + "\\Zeta",
    roaming + "\\ZetaQuill",
    local_low,
    "C:\\Quill Notes",
    "C:\\Games",
    program_files + "\\Lumen",
    program_files + "\\Orchid Pad",
    roaming + "\\Orchid Pad",
    roaming + "\\Nothing Here",
    roaming + "\\Lumen Dawn",
    desktop + "\\pimbel",
    start_menu + "\\pimbel",
    roaming + "\\PimbelUninstaller",
    roaming + "\\PimbelFixture Leftovers",
    start_menu + "\\PimbelFixture Leftovers",
    start_menu + "\\PimbelFixture Advertised",
    program_files + "\\PimbelFixture Leftovers",
    program_files + "\\PimbelQuar",
    program_files + "\\PimbelUn",
    local + "\\PimbelUninstaller\\Fixture",
};

// These are registry trees under HKEY_CURRENT_USER that tests create, deleted with everything
// below them by remove_fixtures. The next list does the same for HKEY_LOCAL_MACHINE.
const std::vector<std::wstring> fixture_keys = {
    L"Software\\Nordwind",
    L"Software\\7z",
    L"Software\\Classes\\ZetaQuill",
    L"Software\\Orchid Pad",
};
const std::vector<std::wstring> fixture_machine_keys = {
    L"SOFTWARE\\ZetaQuill",
    L"SOFTWARE\\WOW6432Node\\Nordwind",
};

// Runs before and after each test. The removal results are discarded because most of these folders
// do not exist at any given moment. clear_uninstall_keys drops the Uninstall entries that
// register_program writes.
void remove_fixtures() {
    for (const std::string& folder : fixture_folders) {
        (void)platform::RemovalTarget::open(folder).remove();
    }
    for (const std::wstring& key : fixture_keys) {
        delete_key_tree(HKEY_CURRENT_USER, key);
    }
    for (const std::wstring& key : fixture_machine_keys) {
        delete_key_tree(HKEY_LOCAL_MACHINE, key);
    }
    clear_uninstall_keys();
}

std::wstring wide(const std::string& text) {
    return platform::to_wide(text);
}

void folder(const std::string& path) {
    make_dirs(wide(path));
}

// Creates the parent folders first by cutting the path at its last backslash, then writes size
// bytes of 'x', so sizes in the expectations are exact byte counts.
void file(const std::string& path, std::size_t size) {
    make_dirs(wide(path.substr(0, path.rfind('\\'))));
    write_file(wide(path), std::string(size, 'x'));
}

// Writes a single Marker value, so the key exists with no subkeys and shows count 0 in a summary.
void key(HKEY root, const std::wstring& path) {
    set_string(root, path, L"Marker", L"1");
}

// Registers a program under the current user's native Uninstall key. The tests then address it as
// hkcu: followed by subkey.
void register_program(const std::wstring& subkey, const std::wstring& name, const std::string& location,
                      const std::string& uninstall) {
    const std::wstring path = uninstall_native + L"\\" + subkey;
    set_string(HKEY_CURRENT_USER, path, L"DisplayName", name);
    set_string(HKEY_CURRENT_USER, path, L"InstallLocation", wide(location));
    set_string(HKEY_CURRENT_USER, path, L"UninstallString", wide(uninstall));
}

// "path confidence sizeKb count" per item, easy to read in a failure.
std::vector<std::string> summary(const Json& items) {
    // Joins the four fields with single spaces, in the same form that line builds, so a failed
    // comparison prints readable lines instead of JSON.
    std::vector<std::string> out;
    for (const Json& item : items) {
        out.push_back(item["path"].get<std::string>() + " " + item["confidence"].get<std::string>() + " " +
                      std::to_string(item["sizeKb"].get<std::uint64_t>()) + " " +
                      std::to_string(item["count"].get<std::uint64_t>()));
    }
    return out;
}

std::string line(const std::string& path, const char* confidence, int size_kb, int count) {
    return path + " " + confidence + " " + std::to_string(size_kb) + " " + std::to_string(count);
}

class LeftoverScanTest : public ::testing::Test {
protected:
    // Fixtures from an earlier run are removed before the test creates its own.
    void SetUp() override {
        require_sealed_prefix();
        remove_fixtures();
    }
    void TearDown() override {
        // The devhost client is dropped before the fixtures are removed, and the next test starts
        // with a fresh one.
        devhost_.reset();
        remove_fixtures();
    }

    // The client is created on first use, so a test that never sends a command never constructs
    // one.
    DevhostClient& devhost() {
        if (!devhost_) {
            devhost_.emplace();
        }
        return *devhost_;
    }

    Json result(const std::string& command, const Json& arguments = Json::object()) {
        return devhost().result(command, arguments);
    }

    // The Zeta Quill program's traces: its install folder, its uninstaller's folder, name-matched
    // folders under every kind of root, and keys under the three Software trees.
    void seed_zeta_quill() {
        // a.bin and b.bin give 3000 + 2000 = 5000 bytes in two files. The scan reports this as 4
        // KB (5000 / 1024 rounded down) and count 2.
        file(program_files + "\\Zeta Quill\\a.bin", 3000);
        file(program_files + "\\Zeta Quill\\sub\\b.bin", 2000);
        // The uninstaller's folder Uninst, not ZQ Tools, is reported with high confidence. Its 500
        // bytes give 0 KB and count 1.
        file(program_files_x86 + "\\ZQ Tools\\Uninst\\unins000.exe", 500);
        // Quill Cache matches by name below the Nordwind vendor folder, and its 4096 bytes give
        // exactly 4 KB. Nordwind\Other matches nothing and is not reported.
        file(program_data + "\\Nordwind\\Quill Cache\\c.bin", 4096);
        folder(program_data + "\\Nordwind\\Other");
        folder(local + "\\Zeta\\Logs");
        folder(roaming + "\\ZetaQuill");
        folder(local_low + "\\Quill");
        folder("C:\\Quill Notes");
        folder("C:\\Games\\Zeta Quill"); // protected: never entered
        // This file at a scan root has a matching name but does not appear in the expected answer,
        // where only folders are listed.
        file(program_files + "\\Zeta Quill.txt", 10);

        // The Zeta Quill key has two subkeys, Settings and Settings\Window, which give its count
        // of 2.
        set_string(HKEY_CURRENT_USER, L"Software\\Nordwind\\Zeta Quill\\Settings\\Window", L"X", L"1");
        key(HKEY_CURRENT_USER, L"Software\\Nordwind\\Other");
        key(HKEY_CURRENT_USER, L"Software\\7z\\Zeta Quill");     // vendor too short
        key(HKEY_CURRENT_USER, L"Software\\Classes\\ZetaQuill"); // never searched
        key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZetaQuill");         // a vendor-level key
        key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Nordwind\\Quill");
        // Its InstallLocation and UninstallString point at the two folders that the scan reports
        // as high.
        register_program(L"ZetaQuill", L"Zeta Quill", program_files + "\\Zeta Quill",
                         "\"" + program_files_x86 + "\\ZQ Tools\\Uninst\\unins000.exe\" /S");
    }

    std::optional<DevhostClient> devhost_;
};

TEST_F(LeftoverScanTest, ScanLeftoversReportsOwnFoldersNameMatchesAndKeys) {
    seed_zeta_quill();
    // The scan looks up the id among the programs the devhost has listed, so the listing comes
    // first. Clearing the keys afterwards does not take the program out of that list.
    result("list_programs");
    // The uninstaller has run: the program is gone from the registry but still in the list.
    clear_uninstall_keys();

    const Json items = result("scan_leftovers", {{"id", "hkcu:ZetaQuill"}});
    // The expected order is the two high-confidence folders, then name matches under the folder
    // roots, then registry keys. C:\Games\Zeta Quill and the Classes, 7z and Other keys are
    // absent.
    EXPECT_EQ(summary(items),
              (std::vector<std::string>{
                  line(program_files + "\\Zeta Quill", "high", 4, 2),
                  line(program_files_x86 + "\\ZQ Tools\\Uninst", "high", 0, 1),
                  line(program_data + "\\Nordwind\\Quill Cache", "low", 4, 1),
                  line(local + "\\Zeta", "low", 0, 0),
                  line(roaming + "\\ZetaQuill", "low", 0, 0),
                  line(local_low + "\\Quill", "low", 0, 0),
                  line("C:\\Quill Notes", "low", 0, 0),
                  line("HKEY_CURRENT_USER\\Software\\Nordwind\\Zeta Quill", "low", 0, 2),
                  line("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZetaQuill", "low", 0, 0),
                  line("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Nordwind\\Quill", "low", 0, 0),
              }));
    // Guards the indexing of items[7] below.
    ASSERT_GE(items.size(), 8u);
    // Each item carries an id made of fs| and the path, a kind, and the four fields that summary
    // shows.
    EXPECT_EQ(items[0], Json({{"id", "fs|" + program_files + "\\Zeta Quill"},
                              {"kind", "folder"},
                              {"path", program_files + "\\Zeta Quill"},
                              {"sizeKb", 4},
                              {"count", 2},
                              {"confidence", "high"}}));
    EXPECT_EQ(items[7]["id"], "reg|HKCU|Software\\Nordwind\\Zeta Quill");
    EXPECT_EQ(items[7]["kind"], "reg");

    // The ignore list hides a folder and a registry key with everything below it.
    result("save_settings",
           {{"settings",
             {{"ignoreList", {" " + roaming + "/zetaquill/ ", "HKEY_CURRENT_USER\\Software\\Nordwind"}}}}});
    // The folder entry was given with surrounding spaces, forward slashes, lower case and a
    // trailing slash, yet it still hides roaming\ZetaQuill. The key entry hides the Zeta Quill key
    // below Software\Nordwind.
    std::vector<std::string> shown;
    for (const Json& item : result("scan_leftovers", {{"id", "hkcu:ZetaQuill"}})) {
        shown.push_back(item["path"]);
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), roaming + "\\ZetaQuill"), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "HKEY_CURRENT_USER\\Software\\Nordwind\\Zeta Quill"), 0);
    // Exactly the two hidden items are gone, and no other item was dropped.
    EXPECT_EQ(shown.size(), items.size() - 2);
}

TEST_F(LeftoverScanTest, AProgramStillInstalledKeepsItsFoldersOutOfTheAnswer) {
    // An uninstaller the user cancelled: the program is still registered when the page scans.
    seed_zeta_quill();
    result("list_programs");
    std::vector<std::string> paths;
    for (const Json& item : result("scan_leftovers", {{"id", "hkcu:ZetaQuill"}})) {
        paths.push_back(item["path"]);
    }
    // This is the first test's answer minus the install folder and the uninstaller's folder, the
    // two high-confidence items.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         program_data + "\\Nordwind\\Quill Cache",
                         local + "\\Zeta",
                         roaming + "\\ZetaQuill",
                         local_low + "\\Quill",
                         "C:\\Quill Notes",
                         "HKEY_CURRENT_USER\\Software\\Nordwind\\Zeta Quill",
                         "HKEY_LOCAL_MACHINE\\SOFTWARE\\ZetaQuill",
                         "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Nordwind\\Quill",
                     }));
}

TEST_F(LeftoverScanTest, TrailingSeparatorGivesTwoItemsAndADriveRootNone) {
    file(program_files + "\\Lumen\\Amber Lyre\\x.bin", 1024);
    // The InstallLocation ends with a backslash. The high item keeps that path as registered, and
    // a second, low item for the same folder comes from the name match below Lumen; both count the
    // one 1024-byte file as 1 KB.
    register_program(L"Lyre", L"Amber Lyre", program_files + "\\Lumen\\Amber Lyre\\", "C:\\lyre.exe /S");
    result("list_programs");
    clear_uninstall_keys();
    EXPECT_EQ(summary(result("scan_leftovers", {{"id", "hkcu:Lyre"}})),
              (std::vector<std::string>{
                  line(program_files + "\\Lumen\\Amber Lyre\\", "high", 1, 1),
                  line(program_files + "\\Lumen\\Amber Lyre", "low", 1, 1),
              }));

    // call returns the whole response with ok and error, whereas result returns only the result.
    // This id was never listed.
    const Json stale = devhost().call("scan_leftovers", {{"id", "hkcu:NoSuchProgram"}});
    EXPECT_EQ(stale["ok"], false);
    EXPECT_EQ(stale["error"], "未找到该程序（列表可能已刷新）");
}

TEST_F(LeftoverScanTest, WhatTheProductKeepsIsNeverOffered) {
    // Two programs whose names begin the quarantine's and the data folder's: each name matches one
    // of them by prefix, and only the program's own folder may come back.
    const std::string quarantine = "C:\\PimbelQuarantine";
    // Records whether the quarantine folder was absent, so that only a folder this test made is
    // removed afterwards.
    const bool made_quarantine = !platform::is_existing_directory(quarantine);
    folder(quarantine + "\\20261217T020304Z-0001");
    file(roaming + "\\PimbelUninstaller\\settings.json", 10);
    folder(local + "\\PimbelUninstaller\\Fixture");
    file(program_files + "\\PimbelQuar\\a.bin", 1024);
    file(program_files + "\\PimbelUn\\a.bin", 1024);
    register_program(L"PQ", L"PimbelQuar", program_files + "\\PimbelQuar", "C:\\pq.exe /S");
    register_program(L"PU", L"PimbelUn", program_files + "\\PimbelUn", "C:\\pu.exe /S");
    result("list_programs");
    clear_uninstall_keys();

    // PimbelQuar is a prefix of PimbelQuarantine and PimbelUn a prefix of PimbelUninstaller, so a
    // name match could reach the quarantine or the product's own data folders. Each answer must
    // hold only the program's own folder.
    const Json quar = result("scan_leftovers", {{"id", "hkcu:PQ"}});
    const Json un = result("scan_leftovers", {{"id", "hkcu:PU"}});
    if (made_quarantine) {
        (void)platform::RemovalTarget::open(quarantine).remove();
    }
    EXPECT_EQ(summary(quar), (std::vector<std::string>{line(program_files + "\\PimbelQuar", "high", 1, 1)}));
    EXPECT_EQ(summary(un), (std::vector<std::string>{line(program_files + "\\PimbelUn", "high", 1, 1)}));
}

// Builds a history entry with a name, an install location, a fixed timestamp and the cleaned flag.
// The other text fields stay empty.
store::HistoryEntry entry(const std::string& name, const std::string& location, bool cleaned = false) {
    return {name, "", location, "", "", "2026-12-01T08:00:00Z", cleaned};
}

// Writes history.json in roaming\PimbelUninstaller, a folder that remove_fixtures deletes.
void write_history(const std::vector<store::HistoryEntry>& history) {
    folder(roaming + "\\PimbelUninstaller");
    write_file(wide(roaming + "\\PimbelUninstaller\\history.json"), store::serialize_history(history));
}

std::vector<store::HistoryEntry> read_history() {
    return store::parse_history(read_file(wide(roaming + "\\PimbelUninstaller\\history.json")));
}

TEST_F(LeftoverScanTest, ScanAllGroupsHistoryEntriesThenDeadShortcuts) {
    // Reinstalled since it was uninstalled: its install folder is in use again.
    file(program_files + "\\Orchid Pad\\pad.exe", 2048);
    // The install folder is registered again, so only this folder and the key remain as the
    // entry's leftovers.
    folder(roaming + "\\Orchid Pad");
    key(HKEY_CURRENT_USER, L"Software\\Orchid Pad");
    register_program(L"Orchid", L"Orchid Pad", program_files + "\\Orchid Pad", "");
    // A vendor folder holding another product that is installed.
    folder(program_data + "\\Nordwind\\Other Product");
    // This installed product's folder must stay out of the Nordwind Suite group, which leaves just
    // the Suite key.
    register_program(L"Other", L"Other Product", program_data + "\\Nordwind\\Other Product", "");
    key(HKEY_CURRENT_USER, L"Software\\Nordwind\\Suite");
    // Leftovers the user has hidden.
    folder(roaming + "\\Lumen Dawn");
    result("save_settings", {{"settings", {{"ignoreList", {roaming + "\\Lumen Dawn"}}}}});
    // One dead shortcut, and one whose target exists.
    folder(desktop + "\\pimbel");
    write_file(wide(desktop + "\\pimbel\\gone.lnk"), shortcut_bytes("C:\\Quill Gone\\quill.exe", 600));
    write_file(wide(desktop + "\\pimbel\\alive.lnk"),
               shortcut_bytes(program_files + "\\Orchid Pad\\pad.exe"));

    write_history({
        entry("Orchid Pad", program_files + "\\Orchid Pad"), entry("Nothing Here", ""),
        entry("Nordwind Suite", ""), entry("Lumen Dawn", ""),
        entry("Zeta Quill", "", true), // cleaned: not scanned, whatever is left
        entry("", ""),                 // empty texts find nothing
    });
    folder(roaming + "\\ZetaQuill");

    const Json groups = result("scan_all_leftovers");
    // There are three groups: Orchid Pad and Nordwind Suite in history order, then the shortcuts.
    // Nothing Here and the empty entry find nothing, Lumen Dawn's only match is on the ignore
    // list, and Zeta Quill is already cleaned.
    ASSERT_EQ(groups.size(), 3u) << groups.dump(2);
    EXPECT_EQ(groups[0]["id"], "hist:Orchid Pad");
    EXPECT_EQ(groups[0]["kind"], "history");
    EXPECT_EQ(groups[0]["uninstalledAt"], "2026-12-01T08:00:00Z");
    EXPECT_EQ(summary(groups[0]["items"]), (std::vector<std::string>{
                                               line(roaming + "\\Orchid Pad", "low", 0, 0),
                                               line("HKEY_CURRENT_USER\\Software\\Orchid Pad", "low", 0, 0),
                                           }));
    // Both counts are 0, just as each of the group's two items has count 0.
    EXPECT_EQ(groups[0]["fileCount"], 0);
    EXPECT_EQ(groups[0]["regCount"], 0);
    EXPECT_EQ(groups[1]["id"], "hist:Nordwind Suite");
    EXPECT_EQ(summary(groups[1]["items"]),
              (std::vector<std::string>{
                  line("HKEY_CURRENT_USER\\Software\\Nordwind\\Suite", "low", 0, 0),
              }));
    // Only gone.lnk is listed, because alive.lnk points at pad.exe, which exists.
    EXPECT_EQ(groups[2], Json({{"id", "shortcuts"},
                               {"kind", "shortcuts"},
                               {"name", "无效快捷方式"},
                               {"uninstalledAt", ""},
                               {"sizeKb", 1},
                               {"fileCount", 1},
                               {"regCount", 0},
                               {"items", Json::array({{{"id", "fs|" + desktop + "\\pimbel\\gone.lnk"},
                                                       {"kind", "file"},
                                                       {"path", desktop + "\\pimbel\\gone.lnk"},
                                                       {"sizeKb", 1},
                                                       {"count", 1},
                                                       {"confidence", "low"}}})}}));

    // Entries whose scan found nothing at all are marked; the hidden one is not.
    std::vector<bool> cleaned;
    for (const store::HistoryEntry& e : read_history()) {
        cleaned.push_back(e.leftoverCleaned);
    }
    // In entry order: Orchid Pad and Nordwind Suite had items, and Lumen Dawn's only match was
    // hidden, so these stay unmarked. Nothing Here and the empty entry found nothing and are now
    // marked. Zeta Quill was already marked.
    EXPECT_EQ(cleaned, (std::vector<bool>{false, true, false, false, true, true}));

    // A marked entry is skipped from then on, even when leftovers appear.
    folder(roaming + "\\Nothing Here");
    // Nothing Here is not scanned again, so the new folder under its name adds no group and the
    // group order stays the same.
    const Json again = result("scan_all_leftovers");
    ASSERT_EQ(again.size(), 3u) << again.dump(2);
    EXPECT_EQ(again[1]["id"], "hist:Nordwind Suite");
}

TEST_F(LeftoverScanTest, DeadShortcutsAreJudgedOnlyOnPresentDrivesAndFourLevelsDeep) {
    const std::string base = start_menu + "\\pimbel";
    const std::string dead = "C:\\Quill Gone\\quill.exe";
    // base is level 1 below the Start menu, so base\2\3 holds level-4 entries.
    const std::string l3 = base + "\\2\\3";
    folder(l3 + "\\4");
    write_file(wide(base + "\\dead.lnk"), shortcut_bytes(dead));
    write_file(wide(base + "\\UPPER.LNK"), shortcut_bytes(dead));
    write_file(wide(base + "\\backup.lnk.bak"), shortcut_bytes(dead));
    // Drive Q: is named as absent in this test, and its shortcut is not in the expected answer.
    write_file(wide(base + "\\absent drive.lnk"), shortcut_bytes("Q:\\Game\\game.exe"));
    // The target is an existing folder, so this shortcut is not dead.
    write_file(wide(base + "\\folder.lnk"), shortcut_bytes(program_files));
    // Neither these 300 bytes nor the first 90 bytes of a valid shortcut are reported.
    write_file(wide(base + "\\garbage.lnk"), std::string(300, '\x4C'));
    write_file(wide(base + "\\truncated.lnk"), shortcut_bytes(dead).substr(0, 90));
    write_file(wide(l3 + "\\level4.lnk"), shortcut_bytes(dead));
    // This shortcut sits at level 5, one below the deepest level the expected answer includes.
    write_file(wide(l3 + "\\4\\level5.lnk"), shortcut_bytes(dead));

    const Json groups = result("scan_all_leftovers");
    ASSERT_EQ(groups.size(), 1u) << groups.dump(2);
    std::vector<std::string> paths;
    for (const Json& item : groups[0]["items"]) {
        paths.push_back(item["path"]);
    }
    // The paths are sorted by byte value: '2' comes before 'U', which comes before 'd', giving the
    // order below.
    std::sort(paths.begin(), paths.end()); // the walk order is the system's
    EXPECT_EQ(paths,
              (std::vector<std::string>{l3 + "\\level4.lnk", base + "\\UPPER.LNK", base + "\\dead.lnk"}));
    EXPECT_EQ(groups[0]["fileCount"], 3);
}

TEST_F(LeftoverScanTest, ARealProgramLeavesExactlyItsLeftoversAfterItsUninstaller) {
    // A real NSIS installer; its uninstaller removes the install folder and the Uninstall entry
    // and leaves an AppData folder, a key and a Start-menu shortcut to the removed program.
    install_fixture("leftovers");
    // The install folder is taken from the listing rather than assumed.
    const std::string id = "hklm64:PimbelFixtureLeftovers";
    std::string install_folder;
    for (const Json& program : result("list_programs")) {
        if (program["id"] == id) {
            install_folder = program["installLocation"];
        }
    }
    ASSERT_FALSE(install_folder.empty());
    ASSERT_TRUE(exists(wide(install_folder)));

    // Exit code 0 and a vanished install folder show that the uninstaller ran.
    const Json uninstalled = result("run_uninstall", {{"id", id}, {"preferQuiet", true}});
    ASSERT_EQ(uninstalled["exitCode"], 0) << uninstalled.dump();
    ASSERT_FALSE(exists(wide(install_folder)));
    // Adds an unmarked history entry, which scan_all_leftovers then groups as hist:PimbelFixture
    // Leftovers.
    result("record_uninstall", {{"id", id}, {"cleaned", false}});

    const std::vector<std::string> expected = {
        line(roaming + "\\PimbelFixture Leftovers", "low", 0, 1),
        line("HKEY_CURRENT_USER\\Software\\PimbelFixture Leftovers", "low", 0, 1),
    };
    // The same two items come back for the program's id and, below, as the history group's items.
    EXPECT_EQ(summary(result("scan_leftovers", {{"id", id}})), expected);

    const Json groups = result("scan_all_leftovers");
    ASSERT_EQ(groups.size(), 2u) << groups.dump(2);
    EXPECT_EQ(groups[0]["id"], "hist:PimbelFixture Leftovers");
    EXPECT_EQ(summary(groups[0]["items"]), expected);
    // The Start-menu shortcut to the removed program is the only item in the shortcuts group.
    EXPECT_EQ(summary(groups[1]["items"]),
              (std::vector<std::string>{
                  line(start_menu + "\\PimbelFixture Leftovers\\PimbelFixture Leftovers.lnk", "low", 1, 1)}));
}

// The package of tests/fixtures/msi/advertised.wxs: its product, its feature and the component of
// its program.
// The product of tests/fixtures/msi/advertised.wxs; its feature "Main" holds the program's component.
const std::wstring advertised_product = L"{6D3F1B52-8A4C-4E0B-9B7A-2C5D1E6F7A80}";

TEST_F(LeftoverScanTest, AnAdvertisedShortcutIsDeadOnceItsProductIsRemoved) {
    remove_msi_product(advertised_product); // left by a run that stopped half-way
    install_msi_fixture("advertised");
    const std::string shortcut = start_menu + "\\pimbel\\Advertised.lnk";
    folder(start_menu + "\\pimbel");
    // The shortcut names the product, the feature Main and the program's component instead of a
    // file path.
    write_file(wide(shortcut), advertised_shortcut_bytes(platform::from_wide(advertised_product), "Main",
                                                         "{3A9C5E71-2B4D-4F60-8E1A-7C3B5D9F0A12}"));

    // Installed: Windows Installer leads the shortcut to the program's file.
    EXPECT_EQ(result("scan_all_leftovers"), Json::array());

    // With the product gone, the same shortcut is reported in the shortcuts group.
    remove_msi_product(advertised_product);
    const Json groups = result("scan_all_leftovers");
    ASSERT_EQ(groups.size(), 1u) << groups.dump(2);
    EXPECT_EQ(groups[0]["id"], "shortcuts");
    EXPECT_EQ(summary(groups[0]["items"]), std::vector<std::string>{line(shortcut, "low", 1, 1)});
}

} // namespace
} // namespace pimbel::testing
