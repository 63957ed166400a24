// Starting a program directly (no shell) with an exact argument list. A failed start answers the
// system error code and its text; "program not found" and "program path has no file name" have no
// code of their own.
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
// name is searched in this program's folder, the system folder, the Windows folder, then PATH,
// with ".exe" appended when the name has no dot.
std::optional<std::wstring> resolve_program(const std::string& program, std::string& error_text);

LaunchResult launch_program(const std::string& program, const std::vector<std::string>& args);

} // namespace pimbel::uninstall
