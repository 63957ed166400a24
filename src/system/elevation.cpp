/*
 * Reports whether the process runs as administrator, and restarts it elevated through the
 * Launcher's "runas" shell call before ending this copy.
 */
#include <windows.h>

#include <shlobj.h>

#include "core/command_error.h"
#include "platform/module_path.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "system/commands.h"
#include "system/shell_rules.h"

namespace pimbel::system {

bool running_elevated() {
    return IsUserAnAdmin() != FALSE;
}

core::Json is_elevated() {
    return running_elevated();
}

core::Json restart_as_admin(Launcher& launcher) {
    const auto path = platform::executable_path();
    if (!path) {
        throw core::CommandError(platform::system_error_text(path.error()));
    }
    // The current command line is not passed on: the elevated copy is a fresh start.
    const std::int64_t code = launcher.shell_execute("runas", platform::from_wide(*path));
    // The shell answers 32 or less on failure; code 5, for example, becomes the
    // cancelled-or-denied text.
    if (code <= 32) {
        throw core::CommandError(elevation_failure_text(code));
    }
    // Ending runs later on another thread, so this call still returns null to its caller first.
    launcher.exit_process_after(std::chrono::milliseconds(400));
    return nullptr;
}

} // namespace pimbel::system
