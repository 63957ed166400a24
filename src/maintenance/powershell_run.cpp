/*
 * Turns every ending other than a normal exit into a CommandError with that command's own texts.
 */
#include "maintenance/powershell_run.h"

#include "core/command_error.h"

namespace pimbel::maintenance {

void require_exited(const PowerShellRun& run, std::string_view failure_prefix,
                    std::string_view timeout_text) {
    // Only exited returns, so after this call a caller may read exit_code and both outputs.
    switch (run.ending) {
    case PowerShellRun::Ending::start_failed:
        throw core::CommandError("无法启动 PowerShell：" + run.error);
    case PowerShellRun::Ending::wait_failed:
        throw core::CommandError(std::string(failure_prefix) + run.error);
    case PowerShellRun::Ending::timed_out:
        throw core::CommandError(std::string(timeout_text));
    case PowerShellRun::Ending::exited:
        break;
    }
}

} // namespace pimbel::maintenance
