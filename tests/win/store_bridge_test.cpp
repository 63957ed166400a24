// The settings and history commands through the devhost, as the page calls them: arguments bound by
// the command table, answers and failures as they travel back.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/json.h"
#include "store/history.h"
#include "store/settings.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

namespace fs = std::filesystem;
using core::Json;

// Each test gets its own devhost, started after APPDATA points at a per-process temporary root, so
// every settings and history file it touches lands under root_. Uninstall keys are cleared on both
// sides of the test.
class StoreBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        clear_uninstall_keys();
        // The process id keeps concurrent test processes apart, and the remove_all clears whatever
        // an earlier run in the same process id left behind.
        root_ = fs::temp_directory_path() / ("store-bridge-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        // The devhost inherits the environment, so its configuration folder is ours.
        SetEnvironmentVariableW(L"APPDATA", root_.wstring().c_str());
        folder_ = root_ / "PimbelUninstaller";
        // The devhost is started only here, after APPDATA is set, because it takes the environment
        // at start; started earlier, it would use another configuration folder.
        devhost_.emplace();
    }
    void TearDown() override {
        // The devhost is dropped before its folder and the uninstall keys are cleared.
        devhost_.reset();
        clear_uninstall_keys();
        // The error_code overload keeps a folder that cannot be removed from throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Answers the whole answer object (ok, result, error), not just the result, so tests can check
    // failures as well as values.
    Json call(const std::string& command, const Json& arguments) {
        return devhost_->call(command, arguments);
    }

    fs::path root_, folder_;
    std::optional<DevhostClient> devhost_;
};

TEST_F(StoreBridgeTest, SaveThenGetRoundTripsWithDefaultsForMissingKeys) {
    // No settings were ever saved: the answer must equal the defaults, and the first access must
    // still create the configuration folder.
    Json got = call("get_settings", Json::object());
    EXPECT_EQ(got["result"], store::to_json(store::Settings{}));
    EXPECT_TRUE(fs::is_directory(folder_));

    // Missing keys take defaults, unknown keys are dropped.
    got = call("save_settings",
               {{"settings", {{"saveHistory", false}, {"ignoreList", {"C:\\Old"}}, {"accent", "red"}}}});
    EXPECT_EQ(got["ok"], true) << got.dump();
    EXPECT_EQ(got["result"], nullptr);
    store::Settings expected;
    expected.saveHistory = false;
    expected.ignoreList = {"C:\\Old"};
    // Byte for byte against the serializer: the unknown "accent" key must not reach the file, and
    // the keys not sent must be written with their defaults.
    EXPECT_EQ(read_file(folder_ / "settings.json"), store::serialize_settings(expected));
    EXPECT_EQ(call("get_settings", Json::object())["result"], store::to_json(expected));
}

TEST_F(StoreBridgeTest, BadSettingsArgumentWritesNothing) {
    // Raw lines instead of call(), so the devhost gets exactly this text, including a repeated key
    // that a built Json object could not hold. The five cases are a string for a boolean, a
    // repeated key, a null settings value, a missing settings value and a number in the ignore
    // list.
    const std::vector<std::string> lines = {
        R"({"id":1,"cmd":"save_settings","args":{"settings":{"saveHistory":"false"}}})",
        R"({"id":2,"cmd":"save_settings","args":{"settings":{"saveHistory":false,"saveHistory":true}}})",
        R"({"id":3,"cmd":"save_settings","args":{"settings":null}})",
        R"({"id":4,"cmd":"save_settings","args":{}})",
        R"({"id":5,"cmd":"save_settings","args":{"settings":{"ignoreList":[1]}}})",
    };
    for (const std::string& line : lines) {
        const Json answer = devhost_->ask(line);
        EXPECT_EQ(answer["ok"], false) << line;
        EXPECT_TRUE(answer["error"].is_string()) << line;
    }
    // None of the rejected saves may create the file.
    EXPECT_FALSE(fs::exists(folder_ / "settings.json"));
}

TEST_F(StoreBridgeTest, RecordUninstallNamesAListedProgram) {
    // A non-ASCII display name checks that the name survives the registry read and the trip to
    // history.json unchanged.
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"DisplayName", L"Alpha 编辑器");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"InstallLocation", L"C:\\Alpha");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Alpha", L"UninstallString", L"C:\\Alpha\\u.exe");

    // Before any listing the id is unknown: nothing is recorded.
    EXPECT_EQ(call("record_uninstall", {{"id", "hkcu:Alpha"}, {"cleaned", false}})["result"], nullptr);
    // The unknown id must not even create an empty history file.
    EXPECT_FALSE(fs::exists(folder_ / "history.json"));

    // The test relies on list_programs making "hkcu:Alpha" known to the following
    // record_uninstall.
    ASSERT_EQ(call("list_programs", Json::object())["ok"], true);
    EXPECT_EQ(call("record_uninstall", {{"id", "hkcu:Alpha"}, {"cleaned", false}})["ok"], true);
    const Json history = call("list_history", Json::object())["result"];
    ASSERT_EQ(history.size(), 1u) << history.dump();
    EXPECT_EQ(history[0]["name"], "Alpha 编辑器");
    EXPECT_EQ(history[0]["installLocation"], "C:\\Alpha");
    EXPECT_EQ(history[0]["leftoverCleaned"], false);

    EXPECT_EQ(call("mark_history_cleaned", {{"name", "Alpha 编辑器"}, {"cleaned", true}})["ok"], true);
    EXPECT_EQ(call("list_history", Json::object())["result"][0]["leftoverCleaned"], true);

    // A string where a boolean belongs is rejected even though the id is known.
    EXPECT_EQ(call("record_uninstall", {{"id", "hkcu:Alpha"}, {"cleaned", "false"}})["ok"], false);
    EXPECT_EQ(call("clear_history", Json::object())["result"], nullptr);
    // Clearing writes an empty array instead of removing the file.
    EXPECT_EQ(read_file(folder_ / "history.json"), "[]");
}

TEST_F(StoreBridgeTest, SystemQueriesAnswerThroughTheTable) {
    // The test expects the devhost to report itself elevated in this environment.
    EXPECT_EQ(call("is_elevated", Json::object())["result"], true);
    // A null drive asks for the system drive, which the answer marks as system.
    const Json disk = call("disk_info", {{"drive", nullptr}});
    EXPECT_EQ(disk["result"]["system"], true) << disk.dump();
    // Each rejected argument answers its own fixed message: a scheme other than http or https, and
    // an empty path for opening or for revealing.
    EXPECT_EQ(call("open_url", {{"url", "ftp://x"}})["error"], "只支持 http/https 链接");
    EXPECT_EQ(call("open_in_explorer", {{"path", ""}})["error"], "安装位置未知");
    EXPECT_EQ(call("reveal_in_explorer", {{"path", ""}})["error"], "文件不存在");
}

} // namespace
} // namespace pimbel::testing
