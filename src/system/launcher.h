// The effects of the shell commands on the world — starting Explorer, handing a file or link to the
// shell, ending the process — behind one interface so tests can watch them instead of causing them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace pimbel::system {

class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts the program at `application` (a full path, never searched for) with that command line,
    // without waiting for it; fails with the system error code when it cannot start.
    virtual platform::Result<void> start_process(const std::string& application,
                                                 const std::string& command_line) = 0;

    // ShellExecuteW with no window, parameters or folder and SW_SHOWNORMAL; its answer, where 32 or
    // less is a failure code.
    virtual std::int64_t shell_execute(const std::string& verb, const std::string& file) = 0;

    // Ends the whole process with status 0 after the delay, from a thread of its own.
    virtual void exit_process_after(std::chrono::milliseconds delay) = 0;
};

} // namespace pimbel::system
