// Starting processes: captured outputs read side by side, the time limit that leaves the child
// running, start failures, suspended starts inside a job, and inheritance limited to the standard
// handles given.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/captured_run.h"
#include "platform/process_start.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::platform {
namespace {

using testing::exe_folder;

std::wstring chatter(const std::wstring& arguments) {
    return L"\"" + exe_folder() + L"\\chatter.exe\" " + arguments;
}

ProcessStart start_of(const std::wstring& command_line) {
    ProcessStart start;
    start.command_line = command_line;
    start.flags = CREATE_NO_WINDOW;
    return start;
}

TEST(CapturedRun, ReadsBothFullPipesWithoutBlockingAndLeavesInputUnconnected) {
    // Far more than a pipe holds, written alternately: reading one output to its end first would
    // leave the child blocked on the other.
    const auto run = run_captured(start_of(chatter(L"-stdin 1048576 1048576 0 7")), std::chrono::seconds(60));
    const auto* output = std::get_if<CapturedOutput>(&run);
    ASSERT_NE(output, nullptr) << run.index();
    EXPECT_EQ(output->exit_code, 7u);
    EXPECT_EQ(output->out, "stdin:eof\n" + std::string(1048576, 'o'));
    EXPECT_EQ(output->err, std::string(1048576, 'e'));
}

TEST(CapturedRun, TimeLimitLeavesTheChildRunning) {
    testing::require_wine();
    const std::wstring marker = exe_folder() + L"\\chatter-time-limit.marker";
    DeleteFileW(marker.c_str());
    // The child finishes only once the gate is set, after the answer: an answer that waited for
    // the child would come a minute late and carry its output.
    const unique_handle gate(CreateEventW(nullptr, TRUE, FALSE, L"pimbel-chatter-time-limit"));
    ASSERT_TRUE(gate);
    const auto run =
        run_captured(start_of(chatter(L"10 10 event:pimbel-chatter-time-limit 0 \"" + marker + L"\"")),
                     std::chrono::milliseconds(200));
    EXPECT_TRUE(std::holds_alternative<TimedOut>(run));
    EXPECT_FALSE(testing::exists(marker));
    // Not ended at the limit: let go, the child finishes and leaves its marker.
    SetEvent(gate.get());
    for (int i = 0; i < 500 && !testing::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(testing::exists(marker));
    DeleteFileW(marker.c_str());
}

TEST(ProcessStart, FailuresAnswerTheSystemCode) {
    ProcessStart missing = start_of(L"pimbel-no-such-program-anywhere.exe");
    const auto plain = start_process(missing);
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.error(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));

    const auto captured = run_captured(missing, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<StartFailed>(captured));
    EXPECT_EQ(std::get<StartFailed>(captured).error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

DWORD finish(const StartedProcess& started) {
    EXPECT_EQ(WaitForSingleObject(started.process.get(), 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(started.process.get(), &code);
    return code;
}

// Leaves the handle's value in every slot of the stack below the caller's frame, where the next
// call's uninitialised locals will lie.
[[gnu::noinline]] void fill_stack_below(HANDLE handle) {
    volatile HANDLE slots[8192];
    for (volatile HANDLE& slot : slots) {
        slot = handle;
    }
}

TEST(ProcessStart, AnAnswerWithoutAProcessClosesNoHandleOfOurs) {
    // Wine answers the start of a Unix program with no process handle, and with a thread handle and
    // ids it never wrote: whatever the stack held there, here a handle the test owns.
    testing::require_wine();
    const unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    const ProcessStart unix_program = start_of(L"Z:\\bin\\true");
    fill_stack_below(event.get());
    {
        const auto started = start_process(unix_program);
        ASSERT_TRUE(started.ok());
        EXPECT_FALSE(started->process);
        EXPECT_FALSE(started->thread);
        EXPECT_EQ(started->id, 0u);
    }
    EXPECT_TRUE(SetEvent(event.get())) << "a handle of the test was closed";
}

TEST(ProcessStart, SuspendedStartsInsideTheJobAndRunsOnlyWhenResumed) {
    testing::require_wine();
    const unique_handle job(CreateJobObjectW(nullptr, nullptr));
    ASSERT_TRUE(job);
    const std::wstring marker = exe_folder() + L"\\chatter-suspended.marker";
    DeleteFileW(marker.c_str());

    ProcessStart start = start_of(chatter(L"0 0 0 5 \"" + marker + L"\""));
    start.job = job.get();
    start.suspended = true;
    auto started = start_process(start);
    ASSERT_TRUE(started.ok());
    const auto& held = *started;
    BOOL in_job = FALSE;
    ASSERT_TRUE(IsProcessInJob(held.process.get(), job.get(), &in_job));
    EXPECT_TRUE(in_job);
    EXPECT_NE(held.id, 0u);
    EXPECT_FALSE(testing::exists(marker));
    EXPECT_EQ(WaitForSingleObject(held.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // A suspend count of one before resuming: the thread had not run.
    EXPECT_EQ(ResumeThread(held.thread.get()), 1u);
    EXPECT_EQ(finish(held), 5u);
    EXPECT_TRUE(testing::exists(marker));
    DeleteFileW(marker.c_str());

    // Without `suspended`, a job start runs as soon as it is placed in the job.
    start.suspended = false;
    start.command_line = chatter(L"0 0 0 6");
    auto running = start_process(start);
    ASSERT_TRUE(running.ok());
    EXPECT_EQ(finish(*running), 6u);
}

TEST(ProcessStart, ChildInheritsOnlyTheHandlesItIsGiven) {
    // An inheritable pipe end of some other, concurrent start must not reach this child: the pipe
    // would then stay open as long as the child lives and its reader would never see the end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    unique_handle read_end, write_end;
    ASSERT_TRUE(CreatePipe(read_end.put(), write_end.put(), &inherit, 0));
    unique_handle given_read, given_write;
    ASSERT_TRUE(CreatePipe(given_read.put(), given_write.put(), nullptr, 0));

    // The child stays until the gate is set, so a read that ends while it runs saw no other writer.
    const unique_handle gate(CreateEventW(nullptr, TRUE, FALSE, L"pimbel-chatter-inherit"));
    ASSERT_TRUE(gate);
    ProcessStart start = start_of(chatter(L"1 0 event:pimbel-chatter-inherit 0"));
    start.std_handles = StandardHandles{nullptr, given_write.get(), nullptr};
    auto started = start_process(start);
    ASSERT_TRUE(started.ok());
    write_end.reset();
    given_write.reset();

    // The given handle reached the child: its output arrives.
    char written = 0;
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(given_read.get(), &written, 1, &got, nullptr));
    EXPECT_EQ(written, 'o');
    // The other pipe has no writer left while the child still runs.
    char byte = 0;
    EXPECT_FALSE(ReadFile(read_end.get(), &byte, 1, &got, nullptr));
    EXPECT_EQ(WaitForSingleObject(started->process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(gate.get());
    finish(*started);
}

} // namespace
} // namespace pimbel::platform
