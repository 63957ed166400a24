/*
 * Starts copies of the sleeper helper from paths the test chooses, so tests can find and end
 * processes by the folder they run from. start copies the executable and launches it, handing the
 * process handle and id to the caller in a Started. has_exited and stop work only on that handle.
 * wait_until_listed polls the process listing until enough copies appear.
 */
#include "support/sleeper.h"

#include <gtest/gtest.h>

#include "force/processes.h"
#include "platform/process_start.h"
#include "platform/wide.h"
#include "support/sandbox.h"

namespace pimbel::testing {

Started start(const std::wstring& path) {
    const std::wstring sleeper = exe_folder() + L"\\sleeper.exe";
    // FALSE lets the copy overwrite a file already at `path`.
    if (!CopyFileW(sleeper.c_str(), path.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy the helper to " << platform::from_wide(path);
        return {};
    }
    platform::ProcessStart start;
    start.application = path;
    // The path is quoted, so a folder with spaces still reaches the program as a single argument.
    start.command_line = L"\"" + path + L"\"";
    auto started = platform::start_process(start);
    if (!started) {
        ADD_FAILURE() << "cannot start " << platform::from_wide(path);
        return {};
    }
    auto& process = *started;
    return {path, std::move(process.process), process.id};
}

bool has_exited(const Started& s) {
    // A zero timeout makes this a check, not a wait.
    return WaitForSingleObject(s.process.get(), 0) == WAIT_OBJECT_0;
}

void wait_until_listed(const std::string& folder, std::size_t count) {
    // The loop polls at most 250 times at 20 ms, about five seconds, and returns silently on
    // timeout; the caller's own checks then fail.
    for (int i = 0; i < 250 && force::list_processes_in(folder).processes.size() < count; ++i) {
        Sleep(20);
    }
}

void stop(Started& s) {
    // A Started without a handle, left by a failed start, is skipped. Otherwise the process is
    // ended with code 1 and this waits up to five seconds for it to finish.
    if (s.process && !has_exited(s)) {
        TerminateProcess(s.process.get(), 1);
        WaitForSingleObject(s.process.get(), 5000);
    }
}

} // namespace pimbel::testing
