// Settings and history commands against real files: a configuration folder made by the first access,
// exact file contents, unreadable files, and a save that fails while the old file survives.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "core/command_error.h"
#include "core/json_array.h"
#include "platform/file_io.h"
#include "platform/unique_handle.h"
#include "store/commands.h"
#include "store/store_files.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::store {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// Binary mode writes the bytes unchanged, with no newline translation, so the unreadable cases
// arrive exactly as given. A failed open is not reported.
void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Only the file we asked for: no temporary sibling may stay behind.
std::vector<std::string> names_in(const fs::path& folder) {
    // Sorted so that tests can compare against literal vectors whatever order the directory lists
    // in.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inventory::InstalledProgram program(const std::string& id, const std::string& name) {
    inventory::InstalledProgram p;
    p.id = id;
    p.name = name;
    p.publisher = "Vendor";
    p.installLocation = "C:\\Apps\\" + name;
    p.uninstallString = "\"C:\\Apps\\" + name + "\\uninst.exe\"";
    p.iconSource = "C:\\Apps\\" + name + "\\app.exe";
    return p;
}

// These tests call the store functions in this process, not through the devhost. APPDATA is set
// for this process, and lookup_ stands in for the program cache: it searches cache_ and counts its
// calls.
class StoreFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::require_wine();
        // The process id keeps concurrent runs apart, and the remove_all clears leftovers from an
        // earlier run before the root is made fresh.
        root_ = fs::temp_directory_path() / ("store-test-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Two levels that do not exist yet: the first access must make them.
        appdata_ = root_ / "Roaming" / "deeper";
        SetEnvironmentVariableW(L"APPDATA", appdata_.wstring().c_str());
        folder_ = appdata_ / "PimbelUninstaller";
        // The lambda captures this, so it sees cache_ as each test fills it after SetUp, and
        // lookup_calls_ counts only this test's lookups.
        lookup_calls_ = 0;
        lookup_ = [this](const std::string& id) -> std::optional<inventory::InstalledProgram> {
            ++lookup_calls_;
            for (const auto& p : cache_) {
                if (p.id == id) {
                    return p;
                }
            }
            return std::nullopt;
        };
    }
    void TearDown() override {
        // A test that stops between making files read-only and restoring them would leave files
        // that resist deletion; clearing the attribute first lets remove_all succeed.
        for (const char* name : {"settings.json", "history.json"}) {
            SetFileAttributesW((folder_ / name).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_, appdata_, folder_;
    // The programs lookup_ can find; a test fills it before recording.
    std::vector<inventory::InstalledProgram> cache_;
    // Lets a test prove that a command never consulted the cache.
    int lookup_calls_ = 0;
    ProgramLookup lookup_;
};

TEST_F(StoreFilesTest, MereLoadCreatesTheFolderAndAnswersDefaults) {
    // Neither APPDATA level exists yet, so get_settings has to create both of them and the
    // configuration folder.
    ASSERT_FALSE(fs::exists(appdata_));
    EXPECT_EQ(get_settings(), to_json(Settings{}));
    EXPECT_TRUE(fs::is_directory(folder_));
    // Loading answers defaults without writing them.
    EXPECT_TRUE(names_in(folder_).empty());

    // The whole tree is gone again, so list_history must create the folder itself instead of
    // relying on the earlier access.
    fs::remove_all(root_);
    EXPECT_EQ(list_history(), core::Json::array());
    EXPECT_TRUE(fs::is_directory(folder_));
}

TEST_F(StoreFilesTest, SaveThenGetRoundTripsAndWritesTheExactFile) {
    Settings s;
    s.killBeforeUninstall = false;
    // An empty endpoint and a non-ASCII path check that the round trip keeps both as they are.
    s.updateEndpoint = "";
    s.ignoreList = {"C:\\Program Files\\Old App", "D:\\缓存"};
    EXPECT_EQ(save_settings(s), nullptr);
    EXPECT_EQ(get_settings(), to_json(s));
    EXPECT_EQ(read_file(folder_ / "settings.json"), serialize_settings(s));

    // A second save replaces the whole file, also with a shorter one.
    EXPECT_EQ(save_settings(Settings{}), nullptr);
    EXPECT_EQ(read_file(folder_ / "settings.json"), serialize_settings(Settings{}));
    // The only name left is the file itself: no temporary sibling from the replace remains.
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"settings.json"});
}

TEST_F(StoreFilesTest, UnreadableSettingsReadAsDefaultsAndStayUntouched) {
    fs::create_directories(folder_);
    // Text trailing after the object, leading bytes that are not valid UTF-8, and a string where a
    // boolean belongs. Each case must load as the defaults and leave the file byte for byte as
    // written, not overwritten.
    for (const std::string bad :
         {"{\"saveHistory\": false} trailing", "\xFF\xFE{}", "{\"saveHistory\": \"no\"}"}) {
        write(folder_ / "settings.json", bad);
        EXPECT_EQ(get_settings(), to_json(Settings{})) << bad;
        EXPECT_EQ(read_file(folder_ / "settings.json"), bad);
    }
}

TEST_F(StoreFilesTest, RecordUninstallWithSaveHistoryOffTouchesNothing) {
    Settings off;
    off.saveHistory = false;
    // saveHistory is off from here on.
    ASSERT_EQ(save_settings(off), nullptr);
    cache_ = {program("hkcu:A", "A")};
    EXPECT_EQ(record_uninstall("hkcu:A", false, lookup_), nullptr);
    // With history off, the id is not even looked up.
    EXPECT_EQ(lookup_calls_, 0);
    // And no history.json is created.
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"settings.json"});
}

TEST_F(StoreFilesTest, RecordUninstallBuildsTheEntryFromTheCache) {
    // The third id is absent from the cache: recording it writes nothing and still answers null
    // instead of failing.
    cache_ = {program("hkcu:A", "A"), program("hklm64:B", "B")};
    EXPECT_EQ(record_uninstall("hkcu:A", false, lookup_), nullptr);
    EXPECT_EQ(record_uninstall("hklm64:B", true, lookup_), nullptr);
    EXPECT_EQ(record_uninstall("hkcu:missing", true, lookup_), nullptr);

    const auto history = parse_history(read_file(folder_ / "history.json"));
    ASSERT_EQ(history.size(), 2u);
    // Newest first: B, recorded after A, sits at index 0.
    EXPECT_EQ(history[0].name, "B");
    EXPECT_TRUE(history[0].leftoverCleaned);
    // Rebuilding the entry from the cached program with the stored timestamp checks every other
    // field exactly.
    EXPECT_EQ(history[1], history_entry_for(cache_[0], history[1].uninstalledAt, false));
    // A UTC time to the second with a trailing Z: four-digit year, two-digit month and day, T,
    // then hours, minutes and seconds.
    EXPECT_TRUE(std::regex_match(history[1].uninstalledAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    // list_history answers the same entries, in the same order, as a JSON array.
    EXPECT_EQ(list_history(), core::json_array(history));

    // Recording A again moves it to the front with the new flag; B stays once.
    EXPECT_EQ(record_uninstall("hkcu:A", true, lookup_), nullptr);
    const auto again = parse_history(read_file(folder_ / "history.json"));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].name, "A");
    EXPECT_TRUE(again[0].leftoverCleaned);
    EXPECT_EQ(again[1].name, "B");
}

TEST_F(StoreFilesTest, RecordUninstallPassesTheCacheFailureOn) {
    // A lookup that throws stands for a failing cache. The error must come out of record_uninstall
    // with its text unchanged, and no history file may be written.
    const ProgramLookup poisoned = [](const std::string&) -> std::optional<inventory::InstalledProgram> {
        throw core::CommandError("poisoned lock: another task failed inside");
    };
    try {
        record_uninstall("hkcu:A", false, poisoned);
        // Reached only if record_uninstall returned normally.
        FAIL() << "no error";
    } catch (const core::CommandError& e) {
        EXPECT_STREQ(e.what(), "poisoned lock: another task failed inside");
    }
    EXPECT_FALSE(fs::exists(folder_ / "history.json"));
}

TEST_F(StoreFilesTest, UnreadableHistoryIsEmptyUntilTheNextRecordReplacesIt) {
    fs::create_directories(folder_);
    // Every field but installLocation is present; the missing field alone makes the file
    // unreadable.
    const std::string lacking_location =
        R"([{"name":"Old","publisher":"","uninstallString":"","iconSource":"","uninstalledAt":"2020-01-01T00:00:00Z"}])";
    write(folder_ / "history.json", lacking_location);
    EXPECT_EQ(list_history(), core::Json::array());
    // An unreadable history reads as empty and is left as it was.
    EXPECT_EQ(read_file(folder_ / "history.json"), lacking_location);

    cache_ = {program("hkcu:A", "A")};
    // The next record replaces the unreadable file with a history holding only the new entry, so
    // "Old" is gone.
    EXPECT_EQ(record_uninstall("hkcu:A", false, lookup_), nullptr);
    const auto history = parse_history(read_file(folder_ / "history.json"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].name, "A");
}

TEST_F(StoreFilesTest, MarkCleanedWritesOnlyOnChangeAndClearWritesEmptyArray) {
    fs::create_directories(folder_);
    // Compact, hand-edited form with a repeated name: any rewrite would turn it pretty.
    const std::string compact =
        R"([{"name":"A","publisher":"","installLocation":"","uninstallString":"","iconSource":"","uninstalledAt":""},)"
        R"({"name":"A","publisher":"","installLocation":"","uninstallString":"","iconSource":"","uninstalledAt":"",)"
        R"("leftoverCleaned":true}])";
    // Both entries are named "A"; only the second is already cleaned.
    write(folder_ / "history.json", compact);

    // An unknown name, and a name that differs only in case, change nothing. The file stays
    // compact byte for byte, which shows that nothing was rewritten and that names match
    // case-sensitively.
    EXPECT_EQ(mark_history_cleaned("nobody", true), nullptr);
    EXPECT_EQ(mark_history_cleaned("a", true), nullptr);
    EXPECT_EQ(read_file(folder_ / "history.json"), compact);

    // This call marks every entry named "A", not just the first. The change rewrites the file in
    // the serializer's form.
    EXPECT_EQ(mark_history_cleaned("A", true), nullptr);
    const auto marked = parse_history(read_file(folder_ / "history.json"));
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_TRUE(marked[0].leftoverCleaned && marked[1].leftoverCleaned);
    EXPECT_EQ(read_file(folder_ / "history.json"), serialize_history(marked));

    // The tree is gone before clearing, so clear_history must create the folder itself before
    // writing the empty array.
    fs::remove_all(root_);
    EXPECT_EQ(clear_history(), nullptr);
    EXPECT_EQ(read_file(folder_ / "history.json"), "[]");
}

// The failed save must say why and leave the previous file whole and readable.
void expect_write_failure(const std::function<core::Json()>& save) {
    // The message must start with the fixed write-failure prefix and end with the system error
    // number, as in text ending " (os error 5)".
    try {
        save();
        // Reached only if the save did not throw. FAIL returns from this helper, not from the
        // calling test.
        FAIL() << "the save succeeded";
    } catch (const core::CommandError& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with("写入失败：")) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(R"( \(os error \d+\)$)"))) << text;
    }
}

TEST_F(StoreFilesTest, FailedSaveKeepsThePreviousFile) {
    Settings before;
    before.ignoreList = {"C:\\Keep"};
    // Both files must exist before they can be made read-only.
    ASSERT_EQ(save_settings(before), nullptr);
    // Clearing also creates history.json, holding an empty array.
    ASSERT_EQ(clear_history(), nullptr);
    const fs::path settings_file = folder_ / "settings.json";
    const fs::path history_file = folder_ / "history.json";

    // Read-only files cannot be replaced.
    SetFileAttributesW(settings_file.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(history_file.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    // Both saves must fail, while the settings file keeps its old bytes and still loads as before.
    expect_write_failure([] { return save_settings(Settings{}); });
    expect_write_failure([] { return clear_history(); });
    EXPECT_EQ(read_file(settings_file), serialize_settings(before));
    EXPECT_EQ(get_settings(), to_json(before));
    // No temporary file from the failed saves may stay behind.
    EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"history.json", "settings.json"}));
    SetFileAttributesW(settings_file.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(history_file.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);

    // A file another program holds open without sharing deletion cannot be replaced either.
    {
        // The handle shares reading and writing but not deletion, so the file cannot be replaced
        // while it is open. The block closes it before the checks that follow.
        platform::unique_file held(CreateFileW(settings_file.wstring().c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        expect_write_failure([] { return save_settings(Settings{}); });
    }
    EXPECT_EQ(get_settings(), to_json(before));
    EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"history.json", "settings.json"}));

    // A folder that cannot exist (a file stands in its place) fails before any file is made.
    fs::remove_all(folder_);
    // A plain file at the folder's path means the folder cannot be created. The save fails, and
    // the file in its place must stay untouched.
    write(folder_, "not a folder");
    expect_write_failure([] { return save_settings(Settings{}); });
    EXPECT_EQ(read_file(folder_), "not a folder");
}

// Another thread of ours reads settings.json now and then (listing the quarantine reads its retention):
// a save that meets such a read waits for it instead of failing.
TEST_F(StoreFilesTest, ASaveWaitsOutAMomentaryReaderOfTheOldFile) {
    // Gives the reader below an existing file to open.
    ASSERT_EQ(save_settings(Settings{}), nullptr);
    const fs::path settings_file = folder_ / "settings.json";
    // This reader shares deletion as well, unlike the handle in the test above, so the save must
    // wait for it to close rather than fail.
    platform::unique_file reader(CreateFileW(settings_file.wstring().c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);
    Settings changed;
    changed.quarantineDays = 14;
    // The save runs on another thread so that this one can close the reader while the save is
    // still pending.
    auto saving = std::async(std::launch::async, [&] { return save_settings(changed); });
    // The read ends a little after the new content waits beside the file, when the save has met it.
    while (names_in(folder_).size() < 2 &&
           saving.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    // The loop ends once a second name, the new content, stands beside settings.json, or once the
    // save has finished. The pause then keeps the reader open while the save meets it.
    Sleep(100);
    reader.reset();
    EXPECT_EQ(saving.get(), nullptr);
    EXPECT_EQ(read_file(settings_file), serialize_settings(changed));
    // After the wait, only the replaced file remains.
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"settings.json"});
}

} // namespace
} // namespace pimbel::store
