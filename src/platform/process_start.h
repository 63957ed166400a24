// Starting child processes: the one place that calls CreateProcessW. A child inherits only the
// standard handles it is given, never other handles that happen to be inheritable; a failed start
// answers the system error code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace pimbel::platform {

// The child's standard handles; a null handle leaves that stream unconnected. The handles stay the
// caller's: the child receives inheritable copies.
struct StandardHandles {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

struct ProcessStart {
    // The executable to run; empty: the first word of the command line, searched as Windows does.
    std::wstring application;
    std::wstring command_line;
    // Creation flags such as CREATE_NO_WINDOW or CREATE_UNICODE_ENVIRONMENT.
    DWORD flags = 0;
    // Left suspended: the caller resumes the primary thread.
    bool suspended = false;
    // A job the child is placed in before it runs its first instruction, so nothing it starts can
    // escape the job.
    HANDLE job = nullptr;
    // None: the child gets the default standard handles of a new process.
    std::optional<StandardHandles> std_handles;
};

struct StartedProcess {
    unique_handle process;
    unique_handle thread;
    DWORD id = 0;
};

// A failed job assignment ends the child before it ran and answers that error.
Result<StartedProcess> start_process(const ProcessStart& start);

} // namespace pimbel::platform
