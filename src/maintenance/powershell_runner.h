// Running one PowerShell script with a time limit: "powershell -NoProfile -NonInteractive -Command
// <script>" without a window, both outputs captured, no standard input. Never throws; every way the
// run ends is an answer.
#pragma once

#include <chrono>
#include <string>

#include "maintenance/powershell_run.h"

namespace pimbel::maintenance {

// After the limit the caller stops waiting: PowerShell is left to finish, and the thread collecting
// its outputs ends with it, then frees what it holds. PowerShell is Windows' own, started by its full
// path below the system folder; a copy that is missing fails to start.
PowerShellRun run_powershell(const std::string& script, std::chrono::milliseconds limit);

} // namespace pimbel::maintenance
