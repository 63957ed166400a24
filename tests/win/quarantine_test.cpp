// The quarantine on Wine's real files and registry: cleaning and forced removal move items aside
// instead of deleting them, and undo puts back every byte, time, attribute, value and type; a taken
// place is refused item by item; a process stopped after any step of a cleaning or an undo leaves
// nothing half-moved once recovery ran; purge by age and by hand; the policy refuses the quarantine.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/utc_time.h"
#include "platform/environment.h"
#include "platform/key_write_time.h"
#include "platform/registry_links.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "quarantine/quarantine.h"
#include "store/store_files.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/registry_links.h"
#include "support/sandbox.h"
#include "support/sentinels.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

// The cleaned folder lives under ProgramData and the shortcut under APPDATA, so items come from
// different places on C:.
const std::wstring undo_base = wide_env("ProgramData") + L"\\PimbelUndoTest";
const std::wstring app = undo_base + L"\\App";
const std::wstring shortcut = wide_env("APPDATA") + L"\\PimbelUndoTest\\Dead App.lnk";
// Reached only through the cleaned folder's "outside" link; sentinels check it survives every
// test.
const std::wstring undo_sentinel = L"C:\\pimbel-undo-sentinel";
// The quarantine on C:; a record's items are kept at home\<record id>\<index>, as the first test
// shows.
const std::wstring home = L"C:\\PimbelQuarantine";
const std::wstring key_base = L"Software\\PimbelUndoTest";
const std::wstring key_app = key_base + L"\\App";
// The target of the registry link under the cleaned key, held as a sentinel key.
const std::wstring key_target = L"Software\\PimbelUndoLinkTarget";
// A second drive, Q:, whose root holds a file where its quarantine folder would be made.
const std::wstring drive_folder = L"C:\\pimbel-undo-drive";

// A big subtree below the cleaned folder, made from the Unix side, of which only the listing is
// compared afterwards. Normal runs take 20,000 files; PIMBEL_LONG_TESTS=1 takes the full 200,000,
// which costs minutes on a busy two-core machine for the walks that measure and compare them.
// Moving either costs one rename, and bench/ measures 100,000.
int many_files() {
    // An unset variable reads as "", so anything but "1" takes 20,000.
    return platform::get_environment_variable("PIMBEL_LONG_TESTS").value_or("") == "1" ? 200000 : 20000;
}

// One entry of a folder tree as the user would inspect it; links are listed, never entered.
struct Entry {
    DWORD attributes = 0;
    std::uint64_t write_time = 0;
    std::uint64_t size = 0;
    // Stays empty for folders and for files below a path holding "many", so the big subtree is
    // compared only by attributes, times and sizes.
    std::string bytes; // files outside the big folder only
    // The defaulted comparison takes all four fields into account.
    bool operator==(const Entry&) const = default;
};

// Joins the two 32-bit halves of a FILETIME into one 64-bit count.
std::uint64_t value(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Keys are paths relative to the top folder, such as "sub\deep\system.bin", and each folder's
// children follow it.
void walk(const std::wstring& folder, const std::wstring& relative, std::map<std::wstring, Entry>& out) {
    WIN32_FIND_DATAW data{};
    const platform::unique_find_handle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    // A missing folder or a plain file gives no listing and no failure; for the shortcut only the
    // "." entry from tree_state is recorded.
    if (!find) {
        return;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring path = folder + L"\\" + name;
        Entry entry{data.dwFileAttributes,
                    value(data.ftLastWriteTime),
                    (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                    {}};
        const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // relative holds the parent path, so files inside "many\" are never read.
        if (!directory && relative.find(L"many") == std::wstring::npos) {
            entry.bytes = read_file(path);
        }
        out[relative + name] = entry;
        // Links are listed but not entered, so the link to undo_sentinel is compared as one entry
        // and the sentinel's contents stay out of the map.
        if (directory && !link) {
            walk(path, relative + name + L"\\", out);
        }
    } while (FindNextFileW(find.get(), &data));
}

// The tree and the top folder's own attributes and write time.
std::map<std::wstring, Entry> tree_state(const std::wstring& folder) {
    std::map<std::wstring, Entry> state;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The top folder's entry is stored with size 0 and no bytes; a missing path leaves the map
    // empty, which the first test checks for before cleaning.
    if (GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data)) {
        state[L"."] = Entry{data.dwFileAttributes, value(data.ftLastWriteTime), 0, {}};
    }
    walk(folder, L"", state);
    return state;
}

void write_shortcut(std::string_view bytes) {
    // The shortcut's parent folder is made first.
    make_dirs(shortcut.substr(0, shortcut.find_last_of(L'\\')));
    write_file(shortcut, bytes);
}

void set_attributes(const std::wstring& path, DWORD attributes) {
    // ASSERT in a helper ends only this helper, not the test.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes)) << utf8(path);
}

// Copies the view byte for byte, keeping embedded zero bytes because the view carries its length.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A key with every value type, a subkey and a registry link to a sentinel key.
void seed_key_tree(const std::wstring& key) {
    // Each value is raw bytes, built with the std::string(pointer, length) form so embedded zero
    // bytes stay; a plain literal would stop at the first one.
    set_value(HKEY_CURRENT_USER, key, L"", REG_SZ, bytes(std::string("d\0e\0f\0\0\0", 8)));
    set_value(HKEY_CURRENT_USER, key, L"none", REG_NONE, bytes(std::string()));
    set_value(HKEY_CURRENT_USER, key, L"text", REG_SZ, bytes(std::string("t\0x\0\0\0", 6)));
    set_value(HKEY_CURRENT_USER, key, L"expand", REG_EXPAND_SZ, bytes(std::string("%\0A\0%\0\0\0", 8)));
    set_value(HKEY_CURRENT_USER, key, L"binary", REG_BINARY, bytes(std::string("\0\1\xFF", 3)));
    set_value(HKEY_CURRENT_USER, key, L"dword", REG_DWORD, bytes(std::string("\x78\x56\x34\x12", 4)));
    set_value(HKEY_CURRENT_USER, key, L"big endian", REG_DWORD_BIG_ENDIAN,
              bytes(std::string("\x12\x34\x56\x78", 4)));
    set_value(HKEY_CURRENT_USER, key, L"multi", REG_MULTI_SZ, bytes(std::string("a\0\0\0b\0\0\0\0\0", 10)));
    set_value(HKEY_CURRENT_USER, key, L"qword", REG_QWORD, bytes(std::string("\1\2\3\4\5\6\7\x08", 8)));
    // A type number outside the named ones checks that a value's type comes back exactly as
    // stored.
    set_value(HKEY_CURRENT_USER, key, L"odd type", 0x4242, bytes(std::string("odd", 3)));
    set_value(HKEY_CURRENT_USER, key + L"\\Sub\\Deeper", L"n", REG_DWORD, bytes(std::string("\1\0\0\0", 4)));
    // The link is seeded last and points at the sentinel key, which a move or restore must not
    // enter.
    make_registry_link(HKEY_CURRENT_USER, key + L"\\Link", HKEY_CURRENT_USER, key_target);
}

// The last-write times of the seeded tree's keys (the link aside), by path below the hive.
std::map<std::wstring, std::uint64_t> key_times(const std::wstring& key) {
    std::map<std::wstring, std::uint64_t> times;
    // The three real keys only; the link at key\Link is left out.
    for (const std::wstring& path : {key, key + L"\\Sub", key + L"\\Sub\\Deeper"}) {
        auto open = platform::open_key_without_links(HKEY_CURRENT_USER, path, KEY_READ);
        if (!open) {
            // A missing key is recorded as 0 so before and after maps still have the same paths to
            // compare.
            times[path] = 0;
            continue;
        }
        const auto time = platform::key_write_time(open->get());
        times[path] = time ? *time : 0;
    }
    return times;
}

// Whether the system sets a key's last-write time when asked. Wine's NtSetInformationKey is a
// documented stub that answers success and changes nothing; Windows sets it.
bool system_sets_key_times() {
    // The probe lives under key_base and is deleted again below.
    const std::wstring probe = key_base + L"\\TimeProbe";
    set_value(HKEY_CURRENT_USER, probe, L"v", REG_DWORD, {1, 0, 0, 0});
    auto key = platform::open_key_without_links(HKEY_CURRENT_USER, probe, KEY_ALL_ACCESS);
    if (!key) {
        ADD_FAILURE() << "the probe key cannot be opened";
        return false;
    }
    // Any fixed time that differs from the fresh key's own time will do.
    constexpr std::uint64_t year_2001 = 126227808000000000ull;
    const platform::Result<void> set = platform::set_key_write_time(key->get(), year_2001);
    const auto read = platform::key_write_time(key->get());
    // Only "not implemented", told outright or by a success that changed nothing, is tolerated.
    if (!set) {
        EXPECT_EQ(set.error(), static_cast<std::uint32_t>(ERROR_CALL_NOT_IMPLEMENTED));
    }
    delete_key_tree(HKEY_CURRENT_USER, probe);
    // True only when setting succeeded and the read gives back exactly the time set.
    return set && read && *read == year_2001;
}

class QuarantineTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        // TearDown first removes anything an earlier run left behind.
        TearDown();
        // Defaults: the quarantine on, seven days.
        ASSERT_TRUE(store::save_settings_file(store::Settings{}).ok());
        // Items that must survive every test: a folder next to the cleaned one, the link targets
        // in the file system and registry, and a key next to the cleaned key.
        sentinels.file(undo_base + L"\\Neighbour\\keep.txt", "next to the cleaned folder");
        sentinels.file(undo_sentinel + L"\\precious.txt", "reached only through a link");
        sentinels.key(HKEY_CURRENT_USER, key_target);
        sentinels.key(HKEY_CURRENT_USER, key_base + L"\\Neighbour");
    }
    void TearDown() override {
        // The other suites of the prefix find the defaults again.
        (void)store::save_settings_file(store::Settings{});
        // The registry link is removed as itself before the tree that holds it is deleted.
        remove_registry_link(HKEY_CURRENT_USER, key_app + L"\\Link");
        remove_test_tree(undo_base);
        remove_test_tree(wide_env("APPDATA") + L"\\PimbelUndoTest");
        remove_test_tree(undo_sentinel);
        remove_test_tree(home);
        // The drive is unmapped before its backing folder is removed.
        unmap_drive(L'Q');
        remove_test_tree(drive_folder);
        delete_key_tree(HKEY_CURRENT_USER, key_base);
        delete_key_tree(HKEY_CURRENT_USER, key_target);
    }

    // The folder tree: read-only, hidden and system files, a link to outside, and the big subtree.
    void seed_folder(const std::wstring& folder, int big, bool link = true) {
        // big 0 leaves out the many folder; link false leaves out the outside link, for tests that
        // need none.
        make_dirs(folder + L"\\sub\\deep");
        write_file(folder + L"\\app.exe", std::string(5000, 'x'));
        write_file(folder + L"\\readonly.txt", "read only");
        write_file(folder + L"\\sub\\hidden.dat", std::string("\0\1\2", 3));
        write_file(folder + L"\\sub\\deep\\system.bin", "system");
        // Attributes are set only after all files are written, so read-only does not block any
        // write here.
        set_attributes(folder + L"\\readonly.txt", FILE_ATTRIBUTE_READONLY);
        set_attributes(folder + L"\\sub\\hidden.dat", FILE_ATTRIBUTE_HIDDEN);
        set_attributes(folder + L"\\sub\\deep\\system.bin", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
        if (link) {
            make_symlink(folder + L"\\outside", undo_sentinel);
        }
        if (big > 0) {
            make_dirs(folder + L"\\many");
            make_many_files(folder + L"\\many", big, 1);
        }
    }

    Sentinels sentinels;
};

TEST_F(QuarantineTest, UndoPutsBackEveryByteTimeAttributeValueAndType) {
    seed_folder(app, many_files());
    seed_key_tree(key_app);
    // The shortcut's bytes include zeros, kept by giving the length 20.
    write_shortcut(std::string("L\0\0\0 a dead shortcut", 20));
    const auto folder_before = tree_state(app);
    const auto shortcut_before = tree_state(shortcut);
    const std::string key_before = key_snapshot(HKEY_CURRENT_USER, key_app);
    const auto key_times_before = key_times(key_app);
    ASSERT_NE(folder_before.size(), 0u);

    DevhostClient client;
    const std::vector<std::string> ids = {"fs|" + utf8(app), "reg|HKCU|" + utf8(key_app),
                                          "fs|" + utf8(shortcut)};
    // All three ids in one call go into a single record, which every result names.
    const Json cleaned = client.result("clean_leftovers", {{"ids", ids}, {"program", "Undo App"}});
    ASSERT_EQ(cleaned.size(), 3u);
    const std::string record = cleaned[0]["quarantineId"];
    for (const Json& result : cleaned) {
        EXPECT_EQ(result["ok"], true) << result.dump();
        EXPECT_EQ(result["quarantineId"], record);
        EXPECT_EQ(result["permanentOnly"], false);
    }
    // The record id is 21 characters long.
    EXPECT_EQ(record.size(), 21u);
    EXPECT_FALSE(exists(app));
    EXPECT_FALSE(exists(shortcut));
    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, key_app), "(missing)");
    // The link goes with its key, while sentinels confirm the key it pointed at was not touched.
    EXPECT_FALSE(registry_link_exists(HKEY_CURRENT_USER, key_app + L"\\Link"));
    sentinels.expect_intact();

    // The quarantine itself: listed with its items and sizes, refused by the policy for every other
    // command, never cleaned as a leftover.
    const Json listed = client.result("list_quarantine", Json::object());
    EXPECT_EQ(listed["days"], 7);
    ASSERT_EQ(listed["records"].size(), 1u) << listed.dump();
    const Json& entry = listed["records"][0];
    EXPECT_EQ(entry["id"], record);
    EXPECT_EQ(entry["kind"], "clean");
    EXPECT_EQ(entry["program"], "Undo App");
    EXPECT_EQ(entry["items"].size(), 3u);
    EXPECT_EQ(entry["items"][0]["kind"], "folder");
    EXPECT_EQ(entry["items"][1]["kind"], "reg");
    EXPECT_EQ(entry["items"][2]["kind"], "file");
    // The record's size is the sum of freedKb of the two file-system items; the key's freedKb is
    // not added.
    EXPECT_EQ(entry["sizeKb"],
              cleaned[0]["freedKb"].get<std::uint64_t>() + cleaned[2]["freedKb"].get<std::uint64_t>());
    EXPECT_EQ(listed["totalKb"], entry["sizeKb"]);
    const std::wstring stored = home + L"\\" + platform::to_wide(record);
    // "\0" is the record's first item, the folder; cleaning it is refused because it lies in the
    // quarantine.
    const Json refused = client.result("clean_leftovers", {{"ids", {"fs|" + utf8(stored + L"\\0")}}});
    EXPECT_EQ(refused[0]["error"], "「PimbelQuarantine」是澄岚的隔离区，已拒绝操作");
    EXPECT_TRUE(exists(stored + L"\\0\\app.exe"));

    const Json restored = client.result("restore_quarantine", {{"id", record}});
    ASSERT_EQ(restored.size(), 3u);
    for (const Json& result : restored) {
        EXPECT_EQ(result["ok"], true) << result.dump();
    }
    // Results follow the order of the ids given to the cleaning.
    EXPECT_EQ(restored[0]["id"], ids[0]);
    EXPECT_TRUE(tree_state(app) == folder_before);
    EXPECT_TRUE(tree_state(shortcut) == shortcut_before);
    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, key_app), key_before);
    EXPECT_TRUE(registry_link_exists(HKEY_CURRENT_USER, key_app + L"\\Link"));
    // Key times are compared only where the system really sets them.
    if (system_sets_key_times()) {
        EXPECT_TRUE(key_times(key_app) == key_times_before);
    } else {
        std::printf("note: this system does not set registry keys' last-write times; not compared\n");
    }
    // A record restored in full leaves the list and its folder is gone from disk.
    EXPECT_EQ(client.result("list_quarantine", Json::object())["records"], Json::array());
    EXPECT_FALSE(exists(stored));
    sentinels.expect_intact();

    // call rather than result, so the failed answer itself can be inspected.
    const Json again = client.call("restore_quarantine", {{"id", record}});
    EXPECT_EQ(again["ok"], false);
    EXPECT_EQ(again["error"], "隔离区中没有这条记录（可能已被清除或已撤销）");
}

TEST_F(QuarantineTest, UndoRefusesAnItemWhosePlaceWasTakenAndRestoresTheRest) {
    seed_folder(app, 0);
    seed_key_tree(key_app);
    const std::string key_before = key_snapshot(HKEY_CURRENT_USER, key_app);
    DevhostClient client;
    const Json cleaned =
        client.result("clean_leftovers", {{"ids", {"fs|" + utf8(app), "reg|HKCU|" + utf8(key_app)}}});
    const std::string record = cleaned[0]["quarantineId"];
    // A new folder now takes the cleaned folder's place.
    make_dirs(app);
    write_file(app + L"\\new.txt", "written after the cleaning");

    const Json restored = client.result("restore_quarantine", {{"id", record}});
    ASSERT_EQ(restored.size(), 2u);
    // The folder item is refused while the key item in the same record is restored.
    EXPECT_EQ(restored[0]["ok"], false);
    EXPECT_EQ(restored[0]["error"], "原位置已有同名文件或文件夹，为免覆盖未撤销该项");
    EXPECT_EQ(restored[1]["ok"], true);
    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, key_app), key_before);
    // The newcomer's file stays as it was and none of the old files are mixed in.
    EXPECT_EQ(read_file(app + L"\\new.txt"), "written after the cleaning");
    EXPECT_FALSE(exists(app + L"\\app.exe"));
    const Json listed = client.result("list_quarantine", Json::object());
    ASSERT_EQ(listed["records"].size(), 1u);
    // The record stays, now holding only the refused item.
    EXPECT_EQ(listed["records"][0]["items"].size(), 1u);

    // The same for a key that appeared again; the folder, its place free again, comes back.
    remove_test_tree(app);
    const Json second = client.result("clean_leftovers", {{"ids", {"reg|HKCU|" + utf8(key_app)}}});
    const std::string key_record = second[0]["quarantineId"];
    // A key at the cleaned path gives the key item the same refusal.
    set_value(HKEY_CURRENT_USER, key_app, L"new", REG_SZ, bytes(std::string("n\0\0\0", 4)));
    const Json taken = client.result("restore_quarantine", {{"id", key_record}});
    EXPECT_EQ(taken[0]["error"], "原位置已有同名注册表项，为免覆盖未撤销该项");
    // The first record's remaining folder item now restores.
    EXPECT_EQ(client.result("restore_quarantine", {{"id", record}})[0]["ok"], true);
    EXPECT_EQ(read_file(app + L"\\app.exe"), std::string(5000, 'x'));
    sentinels.expect_intact();
}

TEST_F(QuarantineTest, AForcedRemovalUndoneListsTheProgramAgain) {
    // Earlier entries are cleared so the list holds only what this test seeds.
    clear_uninstall_keys();
    const std::wstring folder = undo_base + L"\\Forced";
    seed_folder(folder, 0);
    // An entry in the 64-bit HKLM Uninstall key, listed under the id "hklm64:PimbelUndoForced".
    const std::wstring entry = uninstall_native + L"\\PimbelUndoForced";
    set_string(HKEY_LOCAL_MACHINE, entry, L"DisplayName", L"Pimbel Undo Forced");
    set_string(HKEY_LOCAL_MACHINE, entry, L"InstallLocation", folder);
    set_string(HKEY_LOCAL_MACHINE, entry, L"UninstallString", folder + L"\\app.exe /uninstall");
    const auto folder_before = tree_state(folder);
    const std::string entry_before = key_snapshot(HKEY_LOCAL_MACHINE, entry);
    // Collects every listed program's id.
    const auto listed_ids = [this](DevhostClient& client) {
        std::vector<std::string> ids;
        for (const Json& program : client.result("list_programs", Json::object())) {
            ids.push_back(program["id"]);
        }
        return ids;
    };

    DevhostClient client;
    const std::string id = "hklm64:PimbelUndoForced";
    const std::vector<std::string> before = listed_ids(client);
    ASSERT_EQ(std::count(before.begin(), before.end(), id), 1);
    // The removal moves the install folder and the uninstall entry into one record of kind
    // "force".
    const Json result = client.result("force_uninstall", {{"id", id}});
    EXPECT_EQ(result["ok"], true) << result.dump();
    EXPECT_FALSE(exists(folder));
    EXPECT_EQ(key_snapshot(HKEY_LOCAL_MACHINE, entry), "(missing)");
    std::vector<std::string> after = listed_ids(client);
    EXPECT_EQ(std::count(after.begin(), after.end(), id), 0);
    const Json listed = client.result("list_quarantine", Json::object());
    ASSERT_EQ(listed["records"].size(), 1u);
    EXPECT_EQ(listed["records"][0]["kind"], "force");
    EXPECT_EQ(listed["records"][0]["program"], "Pimbel Undo Forced");

    // The forced removal's quarantineId names the record, whose two items both come back.
    const Json restored = client.result("restore_quarantine", {{"id", result["quarantineId"]}});
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0]["ok"], true) << restored.dump();
    EXPECT_EQ(restored[1]["ok"], true) << restored.dump();
    EXPECT_TRUE(tree_state(folder) == folder_before);
    EXPECT_EQ(key_snapshot(HKEY_LOCAL_MACHINE, entry), entry_before);
    // The program is listed again once its entry is back.
    after = listed_ids(client);
    EXPECT_EQ(std::count(after.begin(), after.end(), id), 1);
    sentinels.expect_intact();
    clear_uninstall_keys();
}

TEST_F(QuarantineTest, WhatADriveWithoutAQuarantineHoldsWaitsForTheUsersWordBeforeItIsDeleted) {
    clear_uninstall_keys();
    make_dirs(drive_folder);
    // A file named PimbelQuarantine at the root of what becomes Q: stands where the quarantine
    // folder on that drive would be made.
    write_file(drive_folder + L"\\PimbelQuarantine", "a file where the quarantine folder would go");
    map_drive(L'Q', drive_folder);
    const std::wstring data = L"Q:\\Data";
    const std::wstring folder = L"Q:\\Programs\\Forced";
    // No links on Q:, only the plain tree.
    seed_folder(data, 0, false);
    seed_folder(folder, 0, false);
    // A folder on C:, where the quarantine works, for contrast within the same call.
    seed_folder(app, 0, false);
    const std::wstring entry = uninstall_native + L"\\PimbelNoPlace";
    set_string(HKEY_LOCAL_MACHINE, entry, L"DisplayName", L"Pimbel No Place");
    set_string(HKEY_LOCAL_MACHINE, entry, L"InstallLocation", folder);
    set_string(HKEY_LOCAL_MACHINE, entry, L"UninstallString", folder + L"\\app.exe /uninstall");
    const auto folder_before = tree_state(folder);
    const std::string entry_before = key_snapshot(HKEY_LOCAL_MACHINE, entry);
    DevhostClient client;

    // Cleaning: the item on Q: is answered apart and left alone, the other one is moved; only a
    // second call that asks for it deletes the first for good.
    const Json cleaned = client.result("clean_leftovers", {{"ids", {"fs|" + utf8(data), "fs|" + utf8(app)}}});
    ASSERT_EQ(cleaned.size(), 2u);
    EXPECT_EQ(cleaned[0]["ok"], false);
    EXPECT_EQ(cleaned[0]["permanentOnly"], true);
    EXPECT_EQ(cleaned[0]["error"], "该项所在的磁盘无法建立隔离区，只能永久删除");
    EXPECT_EQ(cleaned[1]["ok"], true) << cleaned.dump();
    // The C: item alone got a record.
    EXPECT_NE(cleaned[1]["quarantineId"], "");
    EXPECT_TRUE(exists(data + L"\\app.exe"));
    EXPECT_FALSE(exists(app));
    // permanent true deletes the Q: item for good, with no record and an empty quarantineId.
    const Json deleted =
        client.result("clean_leftovers", {{"ids", {"fs|" + utf8(data)}}, {"permanent", true}});
    EXPECT_EQ(deleted[0]["ok"], true) << deleted.dump();
    EXPECT_EQ(deleted[0]["quarantineId"], "");
    EXPECT_FALSE(exists(data));

    // Forced removal: the folder on Q: stops the whole removal before its first step, the entry
    // stays too, and the program is still listed; with the user's word both go for good.
    const std::string id = "hklm64:PimbelNoPlace";
    // Whether the program's id is still in the list.
    const auto listed = [&] {
        bool found = false;
        for (const Json& program : client.result("list_programs", Json::object())) {
            found = found || program["id"] == id;
        }
        return found;
    };
    ASSERT_TRUE(listed());
    // A removal whose folder is on Q: stops before any step, asking for the user's word instead.
    const Json asked = client.result("force_uninstall", {{"id", id}});
    EXPECT_EQ(asked["ok"], false);
    EXPECT_EQ(asked["permanentOnly"], true);
    // permanentItems holds the one item that cannot be quarantined, the same path as dir.
    EXPECT_EQ(asked["permanentItems"], Json::array({asked["dir"]})) << asked.dump();
    EXPECT_TRUE(asked["dir"].get<std::string>().ends_with("\\Programs\\Forced")) << asked.dump();
    EXPECT_EQ(asked["dirRemoved"], false);
    EXPECT_EQ(asked["registryRemoved"], false);
    EXPECT_EQ(asked["quarantineId"], "");
    EXPECT_TRUE(tree_state(folder) == folder_before);
    EXPECT_EQ(key_snapshot(HKEY_LOCAL_MACHINE, entry), entry_before);
    // Still only the record from the earlier cleaning of the C: folder.
    EXPECT_EQ(client.result("list_quarantine", Json::object())["records"].size(), 1u);
    EXPECT_TRUE(listed());

    // With permanent true the folder and the entry both go for good.
    const Json forced = client.result("force_uninstall", {{"id", id}, {"permanent", true}});
    EXPECT_EQ(forced["ok"], true) << forced.dump();
    EXPECT_EQ(forced["permanentOnly"], false);
    EXPECT_EQ(forced["quarantineId"], "");
    EXPECT_FALSE(exists(folder));
    EXPECT_EQ(key_snapshot(HKEY_LOCAL_MACHINE, entry), "(missing)");
    EXPECT_EQ(client.result("list_quarantine", Json::object())["records"].size(), 1u);
    // The blocking file at Q:'s root is left as it was.
    EXPECT_EQ(read_file(drive_folder + L"\\PimbelQuarantine"), "a file where the quarantine folder would go");
    sentinels.expect_intact();
    clear_uninstall_keys();
}

// Runs one cleaning of the small fixture straight through the quarantine, stopping after step
// `stop` (0: never); answers the number of steps taken.
struct Stop {};

int clean_directly(int stop) {
    int steps = 0;
    // The seam counts every step and throws Stop at step `stop`, which leaves the intake where a
    // process ending there would; with 0 no count matches and all steps run.
    const auto seam = [&] {
        if (++steps == stop) {
            throw Stop{};
        }
    };
    try {
        // The intake calls seam at each of its steps, so the count comes from the quarantine code
        // itself.
        quarantine::Intake intake(quarantine::RecordKind::clean, "Crash App", seam);
        EXPECT_EQ(intake.move_path(utf8(app), "fs|" + utf8(app), 5, 4).status,
                  quarantine::ItemOutcome::Status::moved);
        // The key is moved by name from its parent, opened without following registry links.
        auto parent = platform::open_key_without_links(HKEY_CURRENT_USER, key_base, KEY_ALL_ACCESS);
        EXPECT_TRUE(parent.ok());
        EXPECT_EQ(intake
                      .move_key(parent->get(), L"App", "HKCU", utf8(key_app),
                                "HKEY_CURRENT_USER\\" + utf8(key_app), "reg|HKCU|" + utf8(key_app))
                      .status,
                  quarantine::ItemOutcome::Status::moved);
        // The shortcut is moved with an empty id.
        EXPECT_EQ(intake.move_path(utf8(shortcut), "", 1, 1).status, quarantine::ItemOutcome::Status::moved);
        intake.finish();
    } catch (const Stop&) {
    }
    // With stop 0 this is the total number of steps of one full cleaning.
    return steps;
}

int restore_directly(const std::string& record, int stop) {
    int steps = 0;
    const auto seam = [&] {
        if (++steps == stop) {
            throw Stop{};
        }
    };
    try {
        // The record is restored with the same seam counting its steps.
        quarantine::restore_record(record, {}, seam);
    } catch (const Stop&) {
    }
    return steps;
}

TEST_F(QuarantineTest, ACrashAtEveryStepOfACleaningAndOfAnUndoLosesAndDuplicatesNothing) {
    const auto seed = [this] {
        seed_folder(app, 0);
        seed_key_tree(key_app);
        write_shortcut("dead");
    };
    // The registry link is removed before its key tree, then every folder the fixture and the
    // quarantine use.
    const auto reset = [] {
        remove_registry_link(HKEY_CURRENT_USER, key_app + L"\\Link");
        delete_key_tree(HKEY_CURRENT_USER, key_app);
        remove_test_tree(app);
        remove_test_tree(wide_env("APPDATA") + L"\\PimbelUndoTest");
        remove_test_tree(home);
    };
    // Every seeding makes new files with new times: the state is taken afresh each time.
    std::map<std::wstring, Entry> folder_before;
    std::string key_before;
    const auto reseed = [&] {
        reset();
        seed();
        folder_before = tree_state(app);
        key_before = key_snapshot(HKEY_CURRENT_USER, key_app);
    };
    reseed();
    // Everything is back in place and the quarantine holds no record.
    const auto expect_all_back = [&](const std::string& when) {
        EXPECT_TRUE(tree_state(app) == folder_before) << when;
        EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, key_app), key_before) << when;
        EXPECT_TRUE(registry_link_exists(HKEY_CURRENT_USER, key_app + L"\\Link")) << when;
        EXPECT_EQ(read_file(shortcut), "dead") << when;
        EXPECT_TRUE(quarantine::list_records().empty()) << when;
    };

    // A full run first counts the steps, each of which is then stopped after in turn.
    const int clean_steps = clean_directly(0);
    ASSERT_GT(clean_steps, 6);
    const std::string record = quarantine::list_records().at(0).id;
    const int restore_steps = restore_directly(record, 0);
    ASSERT_GT(restore_steps, 6);
    expect_all_back("after a whole cleaning and undo");

    // Stops after each step in turn, then runs recovery as after a restart.
    for (int stop = 1; stop <= clean_steps; ++stop) {
        reseed();
        clean_directly(stop);
        quarantine::recover({});
        // An interrupted cleaning is rolled back; one stopped after its last step is kept whole.
        if (stop == clean_steps) {
            ASSERT_EQ(quarantine::list_records().size(), 1u);
            restore_directly(quarantine::list_records()[0].id, 0);
        }
        expect_all_back("cleaning stopped after step " + std::to_string(stop));
    }
    // Each undo step is stopped after in turn; recovery must then finish the undo, since
    // everything is expected back with no record left.
    for (int stop = 1; stop <= restore_steps; ++stop) {
        reseed();
        clean_directly(0);
        restore_directly(quarantine::list_records().at(0).id, stop);
        quarantine::recover({});
        expect_all_back("undo stopped after step " + std::to_string(stop));
    }
    sentinels.expect_intact();
}

// Purging goes through the link-safe removal, which under Wine cannot remove a link as itself: the
// folders here hold none.
TEST_F(QuarantineTest, RecordsArePurgedByAgeAndByHand) {
    // The folder is seeded without its outside link.
    seed_folder(app, 0, false);
    write_shortcut("dead");
    DevhostClient client;
    const Json first = client.result("clean_leftovers", {{"ids", {"fs|" + utf8(app)}}});
    const Json second = client.result("clean_leftovers", {{"ids", {"fs|" + utf8(shortcut)}}});
    ASSERT_EQ(client.result("list_quarantine", Json::object())["records"].size(), 2u);

    // Six days on nothing expires; seven days on both records go for good.
    const std::int64_t now = core::utc_seconds_now();
    // Six days on expires nothing; seven days plus one second, beyond 7 × 86400 = 604800 seconds,
    // expires both.
    EXPECT_EQ(quarantine::expire_records(now + 6 * 86400, 7), 0u);
    EXPECT_EQ(quarantine::expire_records(now + 7 * 86400 + 1, 7), 2u);
    EXPECT_EQ(client.result("list_quarantine", Json::object())["records"], Json::array());
    // The record's stored folder is deleted too.
    EXPECT_FALSE(exists(home + L"\\" + platform::to_wide(first[0]["quarantineId"].get<std::string>())));
    // Expiry deletes the items and does not restore them.
    EXPECT_FALSE(exists(app));
    EXPECT_FALSE(exists(shortcut));

    // By hand: one record, then everything.
    seed_folder(app, 0, false);
    write_shortcut("dead");
    const Json third = client.result("clean_leftovers", {{"ids", {"fs|" + utf8(app)}}});
    client.result("clean_leftovers", {{"ids", {"fs|" + utf8(shortcut)}}});
    // Purging one record answers one entry per item, with the item's original path.
    const Json purged = client.result("purge_quarantine", {{"id", third[0]["quarantineId"]}});
    ASSERT_EQ(purged.size(), 1u);
    EXPECT_EQ(purged[0]["ok"], true);
    EXPECT_EQ(purged[0]["path"], utf8(app));
    EXPECT_EQ(client.result("list_quarantine", Json::object())["records"].size(), 1u);
    // Without an id every remaining record is purged; one item remained, so the answer has one
    // entry.
    EXPECT_EQ(client.result("purge_quarantine", Json::object()).size(), 1u);
    EXPECT_EQ(client.result("list_quarantine", Json::object())["totalKb"], 0);
    // An id not in the quarantine answers this error.
    EXPECT_EQ(client.call("purge_quarantine", {{"id", "20261217T020304Z-0001"}})["error"],
              "隔离区中没有这条记录（可能已被清除或已撤销）");
    EXPECT_FALSE(exists(app));
    sentinels.expect_intact();
}

TEST_F(QuarantineTest, WithTheSettingOffCleaningDeletesForGood) {
    store::Settings settings;
    // With the setting off, cleaning keeps nothing.
    settings.quarantineBeforeClean = false;
    ASSERT_TRUE(store::save_settings_file(settings).ok());
    make_dirs(app + L"\\sub");
    write_file(app + L"\\sub\\a.txt", "a");
    // A read-only file inside shows the permanent deletion removes such files too.
    set_attributes(app + L"\\sub\\a.txt", FILE_ATTRIBUTE_READONLY);
    DevhostClient client;
    const Json cleaned = client.result("clean_leftovers", {{"ids", {"fs|" + utf8(app)}}});
    EXPECT_EQ(cleaned[0]["ok"], true) << cleaned.dump();
    // An empty quarantineId marks an item deleted without a record.
    EXPECT_EQ(cleaned[0]["quarantineId"], "");
    EXPECT_FALSE(exists(app));
    EXPECT_EQ(client.result("list_quarantine", Json::object())["records"], Json::array());
    sentinels.expect_intact();
}

} // namespace
} // namespace pimbel::testing
