// Starting a program directly (no shell) with an exact argument list; a batch file through the
// command interpreter with its arguments quoted for it. A failed start answers the system error code
// and its text; "program not found", "program path has no file name" and an argument a batch file
// cannot receive safely have no code of their own.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/unique_handle.h"

namespace pimbel::uninstall {

struct LaunchResult {
    platform::unique_handle process; // valid when the start worked
    DWORD error = 0;                 // system error code of a failed start, 0 when it has none
    std::string error_text;          // text of a failed start
};

// A path with a separator is used as it is (or with ".exe" appended when only that exists); a bare
// name is searched in the system folder, the Windows folder, this program's folder, then PATH,
// with ".exe" appended when the name has no dot.
std::optional<std::wstring> resolve_program(const std::string& program, std::string& error_text);

// With a job, the program is placed in it before it runs, so everything it starts stays in the job.
LaunchResult launch_program(const std::string& program, const std::vector<std::string>& args,
                            HANDLE job = nullptr);

} // namespace pimbel::uninstall
