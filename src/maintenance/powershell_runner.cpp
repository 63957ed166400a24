#include "maintenance/powershell_runner.h"

#include <windows.h>

#include <future>
#include <thread>

#include "core/argument_quoting.h"
#include "core/text.h"
#include "maintenance/output_collector.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "uninstall/program_launch.h"

namespace pimbel::maintenance {

namespace {

// Bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string as_utf8(const std::string& bytes) {
    return core::utf16_to_utf8(core::utf8_to_utf16(bytes));
}

PowerShellRun failed(PowerShellRun::Ending ending, std::string error) {
    PowerShellRun run;
    run.ending = ending;
    run.error = std::move(error);
    return run;
}

struct Started {
    platform::unique_handle process;
    std::uint32_t error = 0;
    std::string error_text;
};

// Starts PowerShell hidden with the given output handles and no standard input.
Started start_hidden(const std::string& script, HANDLE out, HANDLE err) {
    Started started;
    const auto program = uninstall::resolve_program("powershell");
    if (!program) {
        started.error = ERROR_FILE_NOT_FOUND;
        started.error_text = platform::system_error_text(started.error);
        return started;
    }
    std::wstring command_line =
        platform::to_wide(core::quote_argument(platform::from_wide(*program)) +
                          " -NoProfile -NonInteractive -Command " + core::quote_argument(script));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &info)) {
        started.error = platform::last_error_code();
        started.error_text = platform::system_error_text(started.error);
        return started;
    }
    CloseHandle(info.hThread);
    started.process.reset(info.hProcess);
    return started;
}

} // namespace

PowerShellRun run_powershell(const std::string& script, std::chrono::milliseconds limit) {
    OutputPipe out = make_output_pipe();
    OutputPipe err = make_output_pipe();
    if (out.error != 0 || err.error != 0) {
        return failed(PowerShellRun::Ending::start_failed,
                      platform::system_error_text(out.error != 0 ? out.error : err.error));
    }
    Started started = start_hidden(script, out.write.get(), err.write.get());
    // Only the child holds the write ends now, so its end breaks the pipes.
    out.write.reset();
    err.write.reset();
    if (!started.process) {
        return failed(PowerShellRun::Ending::start_failed, started.error_text);
    }

    std::promise<PowerShellRun> promise;
    std::future<PowerShellRun> answer = promise.get_future();
    try {
        // The thread owns the process and the pipes and frees them when the process has ended,
        // whether or not anyone still waits for its answer.
        std::thread([promise = std::move(promise), process = std::move(started.process),
                     out_read = std::move(out.read), err_read = std::move(err.read)]() mutable {
            PowerShellRun run;
            try {
                const CollectedRun collected =
                    collect_until_exit(process.get(), out_read.get(), err_read.get());
                if (collected.error != 0) {
                    run = failed(PowerShellRun::Ending::wait_failed,
                                 platform::system_error_text(collected.error));
                } else {
                    run.exit_code = collected.exit_code;
                    run.out = as_utf8(collected.out);
                    run.err = as_utf8(collected.err);
                }
            } catch (const std::exception& e) {
                // Out of memory for the outputs; nothing may leave a thread's entry.
                run = failed(PowerShellRun::Ending::wait_failed, as_utf8(e.what()));
            }
            promise.set_value(std::move(run));
        }).detach();
    } catch (const std::system_error& e) {
        return failed(PowerShellRun::Ending::wait_failed, as_utf8(e.what()));
    }
    if (answer.wait_for(limit) != std::future_status::ready) {
        return failed(PowerShellRun::Ending::timed_out, {});
    }
    return answer.get();
}

} // namespace pimbel::maintenance
