// The PowerShell runner against the fake PowerShell: the exact command it starts, both outputs read
// at once, bytes that are not UTF-8, a start failure, and the time limit with the thread and
// handles it leaves behind until PowerShell ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <thread>

#include "maintenance/powershell_runner.h"
#include "platform/unique_handle.h"
#include "support/fake_powershell.h"

namespace pimbel::maintenance {
namespace {

using namespace std::chrono_literals;
using testing::FakePowerShell;
using testing::FakeReply;
using Ending = PowerShellRun::Ending;

std::size_t own_thread_count() {
    platform::unique_any<platform::handle_invalid_traits> snapshot(
        CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::size_t count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    }
    return count;
}

template <typename Done> bool eventually(Done done, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class PowerShellRunnerTest : public ::testing::Test {
protected:
    FakePowerShell fake_;
};

TEST_F(PowerShellRunnerTest, StartsPowerShellWithTheScriptAsOneArgumentAndAnswersBothOutputs) {
    fake_.reply({"hello 世界\r\n", "warning 1\r\nwarning 2\r\n", 3});
    // Quotation marks, backslashes before them and at the end, and white space survive the command line.
    const std::string script = R"(Write-Output "a \"b\"" 'c d'; C:\dir\ 'e\' 澄岚 \)";
    const PowerShellRun run = run_powershell(script, 20s);
    ASSERT_EQ(run.ending, Ending::exited) << run.error;
    EXPECT_EQ(run.exit_code, 3u);
    EXPECT_EQ(run.out, "hello 世界\r\n");
    EXPECT_EQ(run.err, "warning 1\r\nwarning 2\r\n");
    EXPECT_EQ(fake_.arguments(),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", script}));
}

TEST_F(PowerShellRunnerTest, ReadsSeveralMegabytesOnBothStreamsAtOnce) {
    // Whichever stream a reader waits on first, the other fills its pipe and stalls the writer.
    std::string out(6 << 20, 'o'), err(5 << 20, 'e');
    out.back() = '!';
    err.front() = '?';
    fake_.reply({out, err, 0});
    const PowerShellRun run = run_powershell("x", 60s);
    ASSERT_EQ(run.ending, Ending::exited) << run.error;
    EXPECT_EQ(run.out.size(), out.size());
    EXPECT_TRUE(run.out == out);
    EXPECT_TRUE(run.err == err);
}

TEST_F(PowerShellRunnerTest, InvalidUtf8IsReplaced) {
    fake_.reply({"ok\xFF\xFE中\xE4\xB8", "\xC3(\x80", 1});
    const PowerShellRun run = run_powershell("x", 20s);
    ASSERT_EQ(run.ending, Ending::exited) << run.error;
    EXPECT_EQ(run.out, "ok\uFFFD\uFFFD中\uFFFD");
    EXPECT_EQ(run.err, "\uFFFD(\uFFFD");
}

TEST_F(PowerShellRunnerTest, OnlyWindowsOwnPowerShellRunsWhateverPathSays) {
    wchar_t saved[32767];
    const DWORD length = GetEnvironmentVariableW(L"PATH", saved, 32767);
    ASSERT_GT(length, 0u);
    // PATH plays no part: the system folder's copy is started by its full path.
    SetEnvironmentVariableW(L"PATH", L"C:\\nowhere");
    fake_.reply({"found", "", 0});
    const PowerShellRun found = run_powershell("x", 20s);
    EXPECT_EQ(found.ending, Ending::exited) << found.error;
    EXPECT_EQ(found.out, "found");

    // Without it, nothing else of that name is looked for.
    fake_.forget();
    fake_.hide();
    const PowerShellRun run = run_powershell("x", 20s);
    fake_.unhide();
    SetEnvironmentVariableW(L"PATH", saved);
    EXPECT_EQ(run.ending, Ending::start_failed);
    EXPECT_TRUE(run.error.ends_with(" (os error 2)")) << run.error;
    EXPECT_FALSE(fake_.ran());
}

TEST_F(PowerShellRunnerTest, TheLimitEndsTheWaitAndTheWaitingThreadEndsWithPowerShell) {
    // Let the thread pools of the runtime settle before counting.
    run_powershell("warm-up", 20s);
    std::this_thread::sleep_for(300ms);
    const std::size_t threads = own_thread_count();
    ASSERT_GT(threads, 0u);

    // PowerShell stays until the gate is set: an answer that waited for it would come a minute late.
    const platform::unique_handle gate(CreateEventW(nullptr, TRUE, FALSE, L"pimbel-powershell-gate"));
    ASSERT_TRUE(gate);
    fake_.reply({"partial", "", 0, "event:pimbel-powershell-gate"});
    const auto start = std::chrono::steady_clock::now();
    const PowerShellRun run = run_powershell("x", 1s);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.ending, Ending::timed_out);
    EXPECT_GE(waited, 1s);

    // PowerShell is not ended: it finishes on its own, and then nothing of the run is left.
    ASSERT_TRUE(eventually([&] { return fake_.ran(); }, 5s));
    const DWORD pid = fake_.pid();
    platform::unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    ASSERT_TRUE(process);
    EXPECT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(gate.get());
    EXPECT_EQ(WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
    process.reset();
    EXPECT_TRUE(eventually([&] { return own_thread_count() <= threads; }, 5s))
        << own_thread_count() << " threads, " << threads << " before";
    // Wine counts no handles, but an ended process lives on only while a handle holds it.
    EXPECT_TRUE(
        eventually([&] { return !platform::unique_handle(OpenProcess(SYNCHRONIZE, FALSE, pid)); }, 5s));
}

TEST_F(PowerShellRunnerTest, APowerShellThatNeverEndsCostsOnlyTheLimit) {
    fake_.reply({std::string(3 << 20, 'x'), std::string(3 << 20, 'y'), 0, "forever"});
    // It never ends by itself: an answer at all is the limit at work.
    EXPECT_EQ(run_powershell("x", 2s).ending, Ending::timed_out);
    ASSERT_TRUE(eventually([&] { return fake_.ran(); }, 5s));
    // Ending it ends the waiting thread too; the test's own process ends the helper it made.
    platform::unique_handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, fake_.pid()));
    ASSERT_TRUE(process);
    TerminateProcess(process.get(), 1);
    EXPECT_EQ(WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
}

} // namespace
} // namespace pimbel::maintenance
