// Finding and ending the processes of a folder, with copies of a sleeping helper started from
// C:\App, C:\App\bin and C:\App2.
#include <gtest/gtest.h>

#include "force/processes.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/sleeper.h"

namespace pimbel::testing {
namespace {

using force::ProcessInfo;

// Each test gets three running copies of the sleeper helper, two below C:\App and one in C:\App2,
// and SetUp calls wait_until_listed for C:\App with a count of 2 before any test body runs.
class ProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        // Clears what an earlier, interrupted run may have left, so make_dirs and the copies start
        // from empty folders.
        remove_all();
        make_dirs(L"C:\\App\\bin");
        make_dirs(L"C:\\App2");
        app = start(L"C:\\App\\app.exe");
        tool = start(L"C:\\App\\bin\\tool.exe");
        other = start(L"C:\\App2\\other.exe");
        wait_until_listed("C:\\App", 2);
    }

    void TearDown() override {
        // The processes are stopped before their folders are removed, since Windows refuses to
        // delete the image file of a running process.
        for (Started* s : {&app, &tool, &other}) {
            stop(*s);
        }
        remove_all();
    }

    static void remove_all() {
        remove_test_tree(L"C:\\App");
        remove_test_tree(L"C:\\App2");
    }

    Started app, tool, other;
};

TEST_F(ProcessesTest, ListsProcessesBelowTheFolderInAnySpelling) {
    const std::vector<ProcessInfo> expected = {
        {app.pid, "app.exe", "C:\\App\\app.exe"},
        {tool.pid, "tool.exe", "C:\\App\\bin\\tool.exe"},
    };
    for (const char* folder : {"C:\\App", "C:\\App\\", "c:\\APP", "\\\\?\\C:\\App"}) {
        const force::ProcessListing listing = force::list_processes_in(folder);
        ASSERT_TRUE(listing.ok()) << listing.error;
        std::vector<ProcessInfo> found = listing.processes;
        // Sorting by path matches the order of expected, because "C:\App\app.exe" sorts before
        // "C:\App\bin\tool.exe" ('a' before 'b').
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        ASSERT_EQ(found.size(), expected.size()) << folder;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].pid, expected[i].pid) << folder;
            EXPECT_EQ(found[i].name, expected[i].name) << folder;
            EXPECT_EQ(found[i].path, expected[i].path) << folder;
        }
    }
    // C:\App2 starts with the text C:\App but is not below it, so only its own copy is listed, and
    // the C:\App listings above never held it.
    const force::ProcessListing second = force::list_processes_in("C:\\App2");
    ASSERT_EQ(second.processes.size(), 1u);
    EXPECT_EQ(second.processes[0].pid, other.pid);
}

TEST_F(ProcessesTest, NeverListsItselfOrAnythingForMissingFoldersAndFiles) {
    const DWORD self = GetCurrentProcessId();
    for (const auto& p : force::list_processes_in(platform::from_wide(exe_folder())).processes) {
        EXPECT_NE(p.pid, self);
    }
    // The cases are a missing subfolder, a file instead of a folder, an empty string, and "C:\Ap",
    // a bare prefix of a real folder. Each must succeed with an empty list.
    for (const char* folder : {"C:\\App\\missing", "C:\\App\\app.exe", "", "C:\\Ap"}) {
        const force::ProcessListing listing = force::list_processes_in(folder);
        EXPECT_TRUE(listing.ok());
        EXPECT_TRUE(listing.processes.empty()) << folder;
    }
}

TEST_F(ProcessesTest, EndsOnlyTheProcessesOfTheFolder) {
    const force::KillOutcome outcome = force::kill_processes_in("C:\\App\\");
    EXPECT_TRUE(outcome.failed.empty());
    std::vector<std::string> killed = outcome.killed;
    std::sort(killed.begin(), killed.end());
    EXPECT_EQ(killed, (std::vector<std::string>{"app.exe (PID " + std::to_string(app.pid) + ")",
                                                "tool.exe (PID " + std::to_string(tool.pid) + ")"}));
    EXPECT_TRUE(has_exited(app));
    EXPECT_TRUE(has_exited(tool));
    DWORD code = 0;
    GetExitCodeProcess(app.process.get(), &code);
    // The test expects every ended copy to exit with code 1.
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(has_exited(other));

    // Nothing left to end: no labels, no failures.
    const force::KillOutcome again = force::kill_processes_in("C:\\App");
    EXPECT_TRUE(again.killed.empty());
    EXPECT_TRUE(again.failed.empty());
}

} // namespace
} // namespace pimbel::testing
