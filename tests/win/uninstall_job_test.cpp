// Waiting for a whole uninstall: real NSIS uninstallers, which hand their work to a copy of
// themselves and exit at once, a farewell program left running, and a failing uninstaller whose
// helper outlives it.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "force/processes.h"
#include "inventory/registry_scan.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/installers.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"
#include "uninstall/runner.h"

namespace pimbel::uninstall {
namespace {

using namespace std::chrono_literals;
using testing::exists;

// Scans every installed program on each call and answers the one whose id matches, such as
// "hklm64:PimbelFixturePause", or nullopt.
std::optional<inventory::InstalledProgram> listed(std::string_view id) {
    for (auto& program : inventory::scan_installed_programs()) {
        if (program.id == id) {
            return program;
        }
    }
    return std::nullopt;
}

std::string quoted(const std::string& path) {
    std::string text(1, '"');
    text += path;
    text += '"';
    return text;
}

// GetTempPathW ends the path with a backslash, which is stripped so callers can append "\\name":
// "C:\\temp\\" of length 8 becomes 7 characters. A failed call gives an empty string.
std::wstring temp_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length > 0 && buffer[length - 1] == L'\\' ? length - 1 : length);
}

TEST(RealUninstall, AnswersOnlyOnceTheCopiedUninstallerHasRemovedEverything) {
    testing::install_fixture("pause");
    const auto record = listed("hklm64:PimbelFixturePause");
    ASSERT_TRUE(record);
    const std::wstring folder = platform::to_wide(record->installLocation);
    ASSERT_TRUE(exists(folder + L"\\uninstall.exe"));

    // The answer must come only after the copied uninstaller has finished: at least three seconds,
    // with the folder and the entry both gone.
    const UninstallResult result = run_uninstall(*record, false, false);
    EXPECT_EQ(result.exitCode, 0);
    // The uninstaller pauses three seconds before it removes anything.
    EXPECT_GE(result.elapsedMs, 3000u);
    EXPECT_FALSE(exists(folder));
    EXPECT_FALSE(inventory::uninstall_entry_exists(record->id));
    // The recorded command is the quoted path of uninstall.exe inside the install location.
    EXPECT_EQ(result.command, quoted(record->installLocation + "\\uninstall.exe"));
}

TEST(RealUninstall, LeftoverFixtureLeavesItsCompanionsBehind) {
    testing::install_fixture("leftovers");
    const auto record = listed("hklm64:PimbelFixtureLeftovers");
    ASSERT_TRUE(record);
    wchar_t appdata[MAX_PATH + 1];
    ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", appdata, MAX_PATH + 1), 0u);
    const std::wstring data = std::wstring(appdata) + L"\\PimbelFixture Leftovers";
    const std::wstring shortcut = std::wstring(appdata) +
                                  L"\\Microsoft\\Windows\\Start Menu\\Programs\\PimbelFixture "
                                  L"Leftovers\\PimbelFixture Leftovers.lnk";

    const UninstallResult result = run_uninstall(*record, true, false);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(exists(platform::to_wide(record->installLocation)));
    EXPECT_FALSE(inventory::uninstall_entry_exists(record->id));
    // The data folder, the Start Menu shortcut and the HKCU key are expected to remain after the
    // uninstall.
    EXPECT_TRUE(exists(data + L"\\settings.ini"));
    EXPECT_TRUE(exists(shortcut));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\PimbelFixture Leftovers", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The test removes those leftovers itself, since the uninstaller leaves them.
    testing::remove_test_tree(data);
    testing::remove_test_tree(shortcut.substr(0, shortcut.find_last_of(L'\\')));
    testing::delete_key_tree(HKEY_CURRENT_USER, L"Software\\PimbelFixture Leftovers");
}

TEST(RealUninstall, FarewellProgramGetsTheGraceOnceTheEntryIsGoneAndKeepsRunning) {
    testing::install_fixture("farewell");
    const auto record = listed("hklm64:PimbelFixtureFarewell");
    ASSERT_TRUE(record);

    using clock = std::chrono::steady_clock;
    std::atomic<bool> answered = false;
    std::atomic<clock::rep> gone_at = 0;
    // The watcher polls every 20 ms until the entry is gone or the answer has come, then records
    // the moment as a steady_clock tick count, which fits an atomic.
    std::thread watcher([&] {
        while (!answered && inventory::uninstall_entry_exists(record->id)) {
            std::this_thread::sleep_for(20ms);
        }
        gone_at = clock::now().time_since_epoch().count();
    });
    // A shorter grace than the product's ten seconds: the farewell program runs a minute either way.
    constexpr auto grace = 2s;
    // Pins the product's default grace, so the remark above stays true.
    static_assert(grace_after_entry_gone == 10s);
    const UninstallResult result = run_uninstall(*record, false, false, grace);
    const auto answer = clock::now();
    // Set after run_uninstall returns, so the watcher also stops if the entry somehow remains.
    answered = true;
    watcher.join();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(inventory::uninstall_entry_exists(record->id));
    // The watcher polls every 20 ms, so it may see the entry gone a little late.
    const auto after_entry = answer - clock::time_point(clock::duration(gone_at.load()));
    EXPECT_GE(after_entry, grace - 100ms);
    EXPECT_GE(result.elapsedMs, 2000u);

    const std::string farewell = platform::from_wide(temp_folder()) + "\\PimbelFixture Farewell";
    // The farewell program must still be running after the answer; it is then killed, and the test
    // waits up to five seconds for it to vanish before deleting its folder.
    EXPECT_EQ(force::list_processes_in(farewell).processes.size(), 1u);
    EXPECT_EQ(force::kill_processes_in(farewell).killed.size(), 1u);
    for (int i = 0; i < 250 && !force::list_processes_in(farewell).processes.empty(); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    testing::remove_test_tree(platform::to_wide(farewell));
}

TEST(RunUninstaller, FailingUninstallerAnswersWhenItsHelperEndsWithItsOwnCode) {
    // The entry stays, as after a cancelled uninstall: no grace, the wait covers the helper.
    testing::set_string(HKEY_CURRENT_USER, testing::uninstall_native + L"\\PimbelJobFailing", L"DisplayName",
                        L"Failing");
    const std::wstring marker = testing::exe_folder() + L"\\failing-helper.marker";
    // A marker left by an earlier run is removed first, so it cannot satisfy the check below.
    DeleteFileW(marker.c_str());
    const std::wstring chatter =
        L"\"" + testing::exe_folder() + L"\\chatter.exe\" 0 0 2000 0 \"" + marker + L"\"";
    SetEnvironmentVariableW(L"PIMBEL_FAKE_CHILD", chatter.c_str());
    // The fake uninstaller is steered through these variables; the exit code expected below is the
    // one set here.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", L"1602");
    const std::string fake =
        quoted(platform::from_wide(testing::exe_folder()) + "\\fake_uninstaller.exe") + " /S";

    // The id names the HKCU entry seeded above, which stays in place, so there is no grace and the
    // wait must cover the helper.
    const UninstallResult result = run_uninstaller(fake, "", false, "hkcu:PimbelJobFailing");
    EXPECT_EQ(result.exitCode, 1602);
    // The helper had finished (it leaves its marker last), and the wait counted its two seconds.
    EXPECT_TRUE(exists(marker));
    EXPECT_GE(result.elapsedMs, 2000u);
    EXPECT_EQ(result.command, fake);
    DeleteFileW(marker.c_str());

    // The variables are cleared, so later tests see the fake uninstaller's default behaviour.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_CHILD", nullptr);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", nullptr);
    testing::delete_key_tree(HKEY_CURRENT_USER, testing::uninstall_native + L"\\PimbelJobFailing");
}

TEST(RunUninstaller, HelperThatAsksToLeaveTheJobStartsAndIsNotWaitedFor) {
    testing::set_string(HKEY_CURRENT_USER, testing::uninstall_native + L"\\PimbelJobBreakaway",
                        L"DisplayName", L"Breakaway");
    const std::wstring marker = testing::exe_folder() + L"\\breakaway.marker";
    DeleteFileW(marker.c_str());
    // The helper finishes only once the gate is set, after the answer: an answer that waited for it
    // would come a minute late and find its marker.
    const platform::unique_handle gate(CreateEventW(nullptr, TRUE, FALSE, L"pimbel-breakaway-gate"));
    ASSERT_TRUE(gate);
    const std::wstring chatter = L"\"" + testing::exe_folder() +
                                 L"\\chatter.exe\" 0 0 event:pimbel-breakaway-gate 0 \"" + marker + L"\"";
    SetEnvironmentVariableW(L"PIMBEL_FAKE_CHILD", chatter.c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_BREAKAWAY", L"1");
    const std::string fake = quoted(platform::from_wide(testing::exe_folder()) + "\\fake_uninstaller.exe");

    const UninstallResult result = run_uninstaller(fake, "", false, "hkcu:PimbelJobBreakaway");
    EXPECT_EQ(result.exitCode, 0);
    // An absent marker at answer time shows that the answer did not wait for the helper.
    EXPECT_FALSE(exists(marker));
    // It did start, outside the job.
    SetEvent(gate.get());
    // After the gate is set, the test waits up to 500 × 20 ms, ten seconds, for the helper to
    // leave its marker.
    for (int i = 0; i < 500 && !exists(marker); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(exists(marker));

    SetEnvironmentVariableW(L"PIMBEL_FAKE_CHILD", nullptr);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_BREAKAWAY", nullptr);
    DeleteFileW(marker.c_str());
    testing::delete_key_tree(HKEY_CURRENT_USER, testing::uninstall_native + L"\\PimbelJobBreakaway");
}

} // namespace
} // namespace pimbel::uninstall
