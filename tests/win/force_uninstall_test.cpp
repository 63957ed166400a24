// preview_force_uninstall and force_uninstall through the devhost on programs seeded in the registry
// with real install folders and processes: the plan's folder and key go and nothing else does; a busy
// folder survives its three rounds; a key gone since the preview; the executable's own folder.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/json.h"
#include "platform/environment.h"
#include "platform/process_start.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "store/store_files.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/sentinels.h"
#include "support/sleeper.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

// Seeded program folders live below this folder, which TearDown removes whole.
const std::wstring force_vendor = wide_env("ProgramFiles") + L"\\PimbelForceTest";
// Outside the vendor folder, so the holder is not one of the program folder's processes.
const std::wstring holder_folder = L"C:\\pimbel-force-holder";
// Registry path reported for 64-bit machine-wide entries; each expected registryKey appends the
// entry's name.
const std::string uninstall_display =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Joins the high and low 32-bit halves of the size; a failed lookup is a test failure and yields
// the zeroed size.
std::uint64_t file_bytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) << utf8(path);
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Writes a display name and an uninstall command inside the location; an empty location writes no
// InstallLocation, which seeds a program without a recorded folder.
void seed_program(const UninstallLocation& where, const std::wstring& subkey, const std::wstring& location) {
    set_string(where.root, where.path + L"\\" + subkey, L"DisplayName", L"Pimbel " + subkey);
    set_string(where.root, where.path + L"\\" + subkey, L"UninstallString", L"\"" + location + L"\\u.exe\"");
    if (!location.empty()) {
        set_string(where.root, where.path + L"\\" + subkey, L"InstallLocation", location);
    }
}

// A helper process, ended when the test leaves.
class Child {
public:
    // A start failure is a test failure but leaves the object empty, and the destructor then does
    // nothing.
    explicit Child(std::wstring command_line) {
        platform::ProcessStart start;
        start.command_line = command_line;
        if (auto started = platform::start_process(start)) {
            process_ = std::move(started->process);
        }
        EXPECT_TRUE(process_) << "cannot start " << utf8(command_line);
    }
    // Runs at the end of the test body, before TearDown, so the helper's open handles are gone
    // when the folders are removed.
    ~Child() {
        if (process_) {
            TerminateProcess(process_.get(), 1);
            WaitForSingleObject(process_.get(), 5000);
        }
    }

private:
    platform::unique_handle process_;
};

// Keys in the order items() yields them, so comparing with preview_keys or result_keys checks that
// order as well as the names.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

const std::vector<std::string> preview_keys = {"blocked",     "dir",    "processes",
                                               "registryKey", "shared", "notes"};
const std::vector<std::string> result_keys = {
    "ok",       "killed",       "killFailed",      "dir",           "dirRemoved",
    "dirError", "registryKey",  "registryRemoved", "registryError", "freedKb",
    "notes",    "quarantineId", "permanentOnly",   "permanentItems"};

class ForceUninstallTest : public ::testing::Test {
protected:
    // TearDown runs first to clear what an interrupted earlier run left behind.
    void SetUp() override {
        require_wine();
        TearDown();
        // Default settings: the quarantine on.
        ASSERT_TRUE(store::save_settings_file(store::Settings{}).ok());
        // Sentinels are what every test expects to survive; App2 begins with App's name, so a
        // prefix match on the folder would reach it.
        sentinels.file(force_vendor + L"\\keep.txt", "the vendor's own file");
        sentinels.file(force_vendor + L"\\App2\\keep.txt", "a sibling whose name begins the same");
        // The same entry name in the other locations, and a neighbour, are no part of the plan.
        sentinels.key(hkcu.root, hkcu.path + L"\\App");
        sentinels.key(hklm32.root, hklm32.path + L"\\App");
        sentinels.key(hklm64.root, hklm64.path + L"\\App2");
    }
    void TearDown() override {
        remove_test_tree(force_vendor);
        remove_test_tree(holder_folder);
        clear_uninstall_keys();
    }

    // Every test lists programs before addressing an entry by its id.
    void list(DevhostClient& client) { client.result("list_programs", Json::object()); }

    Sentinels sentinels;
};

TEST_F(ForceUninstallTest, EndsTheProgramAndDeletesItsFolderAndKeyAndNothingElse) {
    const std::wstring app = force_vendor + L"\\App";
    make_dirs(app + L"\\data\\deep");
    write_file(app + L"\\data\\a.bin", std::string(4096, 'a'));
    write_file(app + L"\\data\\deep\\b.txt", std::string(1000, 'b'));
    // Seeded quoted and with a trailing backslash; the preview is expected to report the bare
    // folder.
    seed_program(hklm64, L"App", L"\"" + app + L"\\\"");
    Started running = start(app + L"\\app.exe");
    // Waits until one process runs from the folder, so the preview can see it.
    wait_until_listed(utf8(app), 1);
    // Freed size is expected in whole KB, rounded down: the two data files alone are 5096 bytes, 4
    // KB, and the executable's size is added before dividing.
    const std::uint64_t kb = (file_bytes(app + L"\\app.exe") + 4096 + 1000) / 1024;

    DevhostClient client;
    list(client);
    const Json preview = client.result("preview_force_uninstall", {{"id", "hklm64:App"}});
    EXPECT_EQ(keys_of(preview), preview_keys);
    EXPECT_EQ(preview["blocked"], "");
    EXPECT_EQ(preview["dir"], utf8(app));
    ASSERT_EQ(preview["processes"].size(), 1u) << preview.dump();
    EXPECT_EQ(preview["processes"][0],
              Json({{"pid", running.pid}, {"name", "app.exe"}, {"path", utf8(app + L"\\app.exe")}}));
    EXPECT_EQ(preview["registryKey"], uninstall_display + "App");
    EXPECT_EQ(preview["shared"], Json::array());
    EXPECT_EQ(preview["notes"], Json::array());
    EXPECT_TRUE(exists(app + L"\\app.exe")); // a preview touches nothing

    // deleteRegistry is sent as null, and the key is still expected to go.
    Json result = client.result("force_uninstall", {{"id", "hklm64:App"}, {"deleteRegistry", nullptr}});
    EXPECT_EQ(keys_of(result), result_keys);
    // Moved into the quarantine by default: the record's id, and nothing left to confirm.
    EXPECT_EQ(result["quarantineId"].get<std::string>().size(), 21u) << result.dump();
    EXPECT_EQ(result["permanentOnly"], false);
    EXPECT_EQ(result["permanentItems"], Json::array());
    result.erase("quarantineId");
    result.erase("permanentOnly");
    result.erase("permanentItems");
    EXPECT_EQ(result, Json({{"ok", true},
                            {"killed", Json::array({"app.exe (PID " + std::to_string(running.pid) + ")"})},
                            {"killFailed", Json::array()},
                            {"dir", utf8(app)},
                            {"dirRemoved", true},
                            {"dirError", ""},
                            {"registryKey", uninstall_display + "App"},
                            {"registryRemoved", true},
                            {"registryError", ""},
                            {"freedKb", kb},
                            {"notes", Json::array()}}));
    EXPECT_TRUE(has_exited(running));
    EXPECT_FALSE(exists(app));
    EXPECT_EQ(key_snapshot(hklm64.root, hklm64.path + L"\\App"), "(missing)");
    sentinels.expect_intact();
    stop(running);
}

TEST_F(ForceUninstallTest, ABusyFolderSurvivesThreeRoundsWhileTheKeyGoes) {
    const std::wstring busy = force_vendor + L"\\Busy";
    make_dirs(busy + L"\\sub");
    write_file(busy + L"\\sub\\held.bin", std::string(2048, 'h'));
    write_file(busy + L"\\free.txt", "free");
    seed_program(hklm64, L"Busy", busy);

    // Held from outside the folder, so ending the folder's processes does not release it.
    make_dirs(holder_folder);
    // The holder runs from its own copy in holder_folder.
    ASSERT_TRUE(CopyFileW((exe_folder() + L"\\file_holder.exe").c_str(),
                          (holder_folder + L"\\holder.exe").c_str(), FALSE));
    // Named manual-reset event passed to the helper on its command line; the test waits up to 60 s
    // for it as the sign the file is held.
    const platform::unique_handle held(CreateEventW(nullptr, TRUE, FALSE, L"pimbel-force-held"));
    const Child holder(L"\"" + holder_folder + L"\\holder.exe\" \"" + busy +
                       L"\\sub\\held.bin\" pimbel-force-held");
    ASSERT_EQ(WaitForSingleObject(held.get(), 60000), WAIT_OBJECT_0) << "the helper does not hold the file";

    DevhostClient client;
    list(client);
    const auto started = std::chrono::steady_clock::now();
    // Deleted for good: under Wine a folder with an open file can still be renamed into the quarantine.
    const Json result = client.result("force_uninstall", {{"id", "hklm64:Busy"}, {"permanent", true}});
    // Only the force_uninstall call is timed.
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["killed"], Json::array());
    EXPECT_EQ(result["dirRemoved"], false);
    EXPECT_EQ(result["dirError"],
              platform::system_error_text(ERROR_SHARING_VIOLATION) + "（剩余 1 个文件 / 2 KB）");
    EXPECT_EQ(result["freedKb"], 0);
    EXPECT_EQ(result["registryRemoved"], true);
    // The pauses add up to 1500 ms; the bound leaves 50 ms for timer slack.
    EXPECT_GE(waited, std::chrono::milliseconds(1450)); // pauses of 250, 500 and 750 ms
    // The unheld file goes while the held one keeps its contents.
    EXPECT_FALSE(exists(busy + L"\\free.txt"));
    EXPECT_EQ(read_file(busy + L"\\sub\\held.bin"), std::string(2048, 'h'));
    EXPECT_EQ(key_snapshot(hklm64.root, hklm64.path + L"\\Busy"), "(missing)");
    sentinels.expect_intact();
}

TEST_F(ForceUninstallTest, AKeyGoneSinceThePreviewIsReportedAndNothingElseIsTouched) {
    // An empty location seeds no InstallLocation, so the preview has no folder and explains that
    // in its note.
    seed_program(hklm64, L"NoFolder", L"");
    DevhostClient client;
    list(client);
    const Json preview = client.result("preview_force_uninstall", {{"id", "hklm64:NoFolder"}});
    EXPECT_EQ(preview["dir"], "");
    EXPECT_EQ(preview["registryKey"], uninstall_display + "NoFolder");
    EXPECT_EQ(preview["notes"],
              Json::array({"注册表未记录安装目录，已跳过文件删除（可稍后在「残留清理」中处理）"}));

    // Deleted after the preview, so the call meets a missing key.
    delete_key_tree(hklm64.root, hklm64.path + L"\\NoFolder");
    const Json result = client.result("force_uninstall", {{"id", "hklm64:NoFolder"}});
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["dir"], "");
    EXPECT_EQ(result["freedKb"], 0);
    EXPECT_EQ(result["registryRemoved"], false);
    // The error carries the system's text for file-not-found.
    EXPECT_EQ(result["registryError"], "删除失败：" + platform::system_error_text(ERROR_FILE_NOT_FOUND));
    sentinels.expect_intact();
}

TEST_F(ForceUninstallTest, RefusesTheExecutablesOwnFolderAndRequestsWithNothingToDo) {
    const std::wstring self = force_vendor + L"\\Self";
    make_dirs(self);
    // This copy of the devhost is started from inside the entry's folder, so that folder holds the
    // running executable.
    ASSERT_TRUE(CopyFileW((exe_folder() + L"\\PimbelClean-devhost.exe").c_str(),
                          (self + L"\\PimbelClean-devhost.exe").c_str(), FALSE));
    seed_program(hklm64, L"Self", self);
    // Vendor's folder contains the running copy's folder and is refused too; Plain is a sibling
    // folder and is not.
    seed_program(hklm64, L"Vendor", force_vendor);
    seed_program(hklm64, L"Plain", force_vendor + L"\\Plain");
    {
        DevhostClient client(self + L"\\PimbelClean-devhost.exe");
        list(client);
        const std::string own = "安装目录包含澄岚自身，已拒绝强制卸载";
        // The executable's folder and its parent get the same empty preview with the refusal, and
        // the call fails with that text.
        for (const std::string id : {"hklm64:Self", "hklm64:Vendor"}) {
            const Json preview = client.result("preview_force_uninstall", {{"id", id}});
            EXPECT_EQ(preview, Json({{"blocked", own},
                                     {"dir", ""},
                                     {"processes", Json::array()},
                                     {"registryKey", ""},
                                     {"shared", Json::array()},
                                     {"notes", Json::array()}}));
            const Json refused = client.call("force_uninstall", {{"id", id}});
            EXPECT_EQ(refused["ok"], false);
            EXPECT_EQ(refused["error"], own);
        }
        // With both deletions turned off nothing is left to do, so the call fails before touching
        // Plain.
        const Json nothing =
            client.call("force_uninstall",
                        {{"id", "hklm64:Plain"}, {"deleteDirectory", false}, {"deleteRegistry", false}});
        EXPECT_EQ(nothing["error"], "没有可执行的操作：安装目录与注册表项都无法处理");
        // An id missing from the listing fails with the not-found text.
        const Json unknown = client.call("preview_force_uninstall", {{"id", "hklm64:Unknown"}});
        EXPECT_EQ(unknown["error"], "未找到该程序，请刷新列表后重试");
    }
    // Checked after the client's scope has ended.
    EXPECT_TRUE(exists(self + L"\\PimbelClean-devhost.exe"));
    EXPECT_NE(key_snapshot(hklm64.root, hklm64.path + L"\\Self"), "(missing)");
    EXPECT_NE(key_snapshot(hklm64.root, hklm64.path + L"\\Plain"), "(missing)");
    sentinels.expect_intact();
}

// A system folder moved to another place and left behind as a link, as people do to save space: the
// InstallLocation names the link, whose target no rule refuses. The given name keeps its protection.
TEST_F(ForceUninstallTest, AFolderReachedThroughALinkKeepsTheProtectionOfItsGivenName) {
    const std::wstring moved = force_vendor + L"\\Moved\\Installer";
    // Not below the Windows folder, whose entries are refused as system components before any folder
    // is judged.
    const std::wstring link = L"C:\\ProgramData\\Microsoft\\PimbelInstaller";
    // The link lies outside the vendor folder, so it is cleared here rather than by TearDown.
    remove_test_tree(link);
    sentinels.file(moved + L"\\cache.msi", "a cached installer");
    sentinels.file(moved + L"\\{GUID}\\patch.msp", "a cached patch");
    // The link under ProgramData\Microsoft points into the vendor folder; the refusal is expected
    // to name the link's path, not its target.
    make_symlink(link, moved);
    seed_program(hklm64, L"Linked", link);
    // An entry below the link is refused by the same rule.
    seed_program(hklm64, L"Below", link + L"\\{GUID}");

    DevhostClient client;
    list(client);
    const std::string refusal = "ProgramData\\Microsoft 属于系统目录，已拒绝操作";
    for (const std::string id : {"hklm64:Linked", "hklm64:Below"}) {
        const Json preview = client.result("preview_force_uninstall", {{"id", id}});
        EXPECT_EQ(preview, Json({{"blocked", refusal},
                                 {"dir", ""},
                                 {"processes", Json::array()},
                                 {"registryKey", ""},
                                 {"shared", Json::array()},
                                 {"notes", Json::array()}}))
            << id;
        const Json refused = client.call("force_uninstall", {{"id", id}});
        EXPECT_EQ(refused["ok"], false) << id;
        EXPECT_EQ(refused["error"], refusal) << id;
    }
    EXPECT_TRUE(exists(link));
    EXPECT_NE(key_snapshot(hklm64.root, hklm64.path + L"\\Linked"), "(missing)");
    sentinels.expect_intact();
    // Removed here as well, since TearDown does not reach this path.
    remove_test_tree(link);
}

// An entry whose InstallLocation is another program's folder: the preview names the other program,
// whichever of the two is removed.
TEST_F(ForceUninstallTest, TwoEntriesSharingOneFolderNameEachOther) {
    const std::wstring shared = force_vendor + L"\\Shared";
    make_dirs(shared);
    write_file(shared + L"\\a.txt", "a");
    seed_program(hklm64, L"One", shared);
    // Seeded in the 32-bit view with a trailing backslash: the two entries are expected to match
    // across views and despite the separator.
    seed_program(hklm32, L"Two", shared + L"\\");
    const std::string note =
        "注意：该目录同时是其他已安装程序的安装位置（Pimbel {}），删除后这些程序的条目可能失效";
    // Puts the other program's name where the note has {}.
    const auto note_for = [&](const std::string& name) {
        std::string text = note;
        text.replace(text.find("{}"), 2, name);
        return text;
    };

    DevhostClient client;
    list(client);
    const Json one = client.result("preview_force_uninstall", {{"id", "hklm64:One"}});
    EXPECT_EQ(one["dir"], utf8(shared));
    EXPECT_EQ(one["shared"], Json::array({"Pimbel Two"}));
    EXPECT_EQ(one["notes"], Json::array({note_for("Two")}));
    const Json two = client.result("preview_force_uninstall", {{"id", "hklm32:Two"}});
    EXPECT_EQ(two["shared"], Json::array({"Pimbel One"}));
    EXPECT_EQ(two["notes"], Json::array({note_for("One")}));

    // Removing One still carries the note naming Two.
    const Json result = client.result("force_uninstall", {{"id", "hklm64:One"}});
    EXPECT_EQ(result["ok"], true) << result.dump();
    EXPECT_EQ(result["notes"], Json::array({note_for("Two")}));
    EXPECT_FALSE(exists(shared));
    sentinels.expect_intact();
}

} // namespace
} // namespace pimbel::testing
