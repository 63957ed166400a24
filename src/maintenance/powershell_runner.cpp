/*
 * Starts Windows' own PowerShell with the script as one quoted argument and maps each outcome of
 * run_captured onto a PowerShellRun. Outputs are decoded as UTF-8, and failure codes become the
 * system's error text.
 */
#include "maintenance/powershell_runner.h"

#include <windows.h>

#include <type_traits>

#include "core/argument_quoting.h"
#include "core/text.h"
#include "platform/captured_run.h"
#include "platform/system_error.h"
#include "platform/system_programs.h"
#include "platform/wide.h"

namespace pimbel::maintenance {

namespace {

// Bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string as_utf8(const std::string& bytes) {
    return core::utf16_to_utf8(core::utf8_to_utf16(bytes));
}

// Exit code and outputs stay empty; only exited runs carry them.
PowerShellRun ended(PowerShellRun::Ending ending, std::string error = {}) {
    PowerShellRun run;
    run.ending = ending;
    run.error = std::move(error);
    return run;
}

} // namespace

PowerShellRun run_powershell(const std::string& script, std::chrono::milliseconds limit) {
    // Always Windows' own copy, by its full path: a "powershell.exe" beside a copy of this program in
    // a download folder would otherwise run with its rights.
    const auto program = platform::powershell_program();
    if (!program) {
        // A missing program counts as a failure to start, and no process is created.
        return ended(PowerShellRun::Ending::start_failed, platform::system_error_text(program.error()));
    }
    platform::ProcessStart start;
    start.application = *program;
    // The program's path is also quoted as the first argument, and the whole script goes after
    // -Command as one quoted argument, so spaces in either do not split it.
    start.command_line =
        platform::to_wide(core::quote_argument(platform::from_wide(*program)) +
                          " -NoProfile -NonInteractive -Command " + core::quote_argument(script));
    start.flags = CREATE_NO_WINDOW;
    // Each alternative of the outcome maps to one Ending; any alternative not named above is
    // reported as wait_failed.
    return std::visit(
        [](auto&& outcome) {
            using T = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<T, platform::CapturedOutput>) {
                // Ending already defaults to exited, so this branch only fills in the exit code
                // and outputs.
                PowerShellRun run;
                run.exit_code = outcome.exit_code;
                run.out = as_utf8(outcome.out);
                run.err = as_utf8(outcome.err);
                return run;
            } else if constexpr (std::is_same_v<T, platform::TimedOut>) {
                return ended(PowerShellRun::Ending::timed_out);
            } else if constexpr (std::is_same_v<T, platform::StartFailed>) {
                return ended(PowerShellRun::Ending::start_failed, platform::system_error_text(outcome.error));
            } else {
                return ended(PowerShellRun::Ending::wait_failed, platform::system_error_text(outcome.error));
            }
        },
        platform::run_captured(std::move(start), limit));
}

} // namespace pimbel::maintenance
