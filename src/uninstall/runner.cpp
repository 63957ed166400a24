/*
 * Runs a program's uninstaller and turns its exit into an UninstallResult or a CommandError.
 * run_uninstall gets a plan; a plain command goes to run_uninstaller, which reads and checks the
 * command line, while a Windows Installer plan runs the system's msiexec.exe under a process-wide
 * lock. Both paths launch through run_program, which places the process in a fresh UninstallJob
 * and waits for the whole job. judged then turns the exit code into a restart flag or a failure.
 * The optional kill step always runs before the launch and fills `killed`.
 */
#include "uninstall/runner.h"

#include <windows.h>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "core/command_error.h"
#include "core/quotes.h"
#include "core/text.h"
#include "force/deletion_policy.h"
#include "force/processes.h"
#include "inventory/registry_scan.h"
#include "platform/file_status.h"
#include "platform/system_error.h"
#include "platform/system_folder.h"
#include "platform/wide.h"
#include "store/store_files.h"
#include "uninstall/command_line.h"
#include "uninstall/installer_mutex.h"
#include "uninstall/program_launch.h"
#include "uninstall/uninstall_job.h"
#include "uninstall/uninstall_plan.h"

namespace pimbel::uninstall {

namespace {

// ERROR_ELEVATION_REQUIRED; MinGW's headers do not name it.
constexpr DWORD elevation_required = 740;

// Answers the names that kill_processes_in reports as ended. It answers an empty list without
// ending anything when the unquoted location is empty, is not an existing folder, or fails the
// deletion policy.
std::vector<std::string> kill_step(const std::string& install_location) {
    const std::string folder(core::unquote(install_location));
    if (folder.empty() || !platform::is_existing_directory(folder) ||
        !force::check_deletable_path(folder).passed()) {
        return {};
    }
    // Processes that could not be ended do not stop the uninstall.
    return force::kill_processes_in(folder).killed;
}

} // namespace

namespace {

// Launches `program` with `args` and waits for it and everything it starts.
UninstallResult run_program(const std::string& program, const std::vector<std::string>& args,
                            ExeSuffix suffix, UninstallResult result, const std::string& program_id,
                            std::chrono::milliseconds grace) {
    // The clock starts before the job is created, so elapsedMs covers job setup, the launch and
    // the whole wait.
    const auto start = std::chrono::steady_clock::now();
    auto job = UninstallJob::create();
    if (!job) {
        throw core::CommandError("无法启动卸载程序：" + platform::system_error_text(job.error()));
    }
    const UninstallJob& held = *job;
    // The job handle goes to the launch so that the uninstaller and its children can be waited for
    // as one group.
    const LaunchResult launched = launch_program(program, args, held.handle(), suffix);
    if (!launched) {
        // Code 740 gets the shared guidance text to restart as administrator instead of the raw
        // system message.
        if (launched.error().code == elevation_required) {
            throw core::CommandError(elevation_text);
        }
        throw core::CommandError("无法启动卸载程序：" + launched.error().text);
    }
    // The predicate reads the registry again each time it is asked, so an entry that disappears
    // partway through the wait is noticed.
    const auto ended = held.wait(
        launched->get(), [&] { return !inventory::uninstall_entry_exists(program_id); }, grace);
    if (!ended) {
        throw core::CommandError("等待卸载程序退出失败：" + platform::system_error_text(ended.error()));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    result.elapsedMs =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    result.exitCode = static_cast<std::int32_t>(*ended);
    return result;
}

// For a plain uninstaller only 3010 and 1641 change the result. Any other nonzero code is returned
// as an answer, not thrown.
UninstallResult judged(UninstallResult result, bool windows_installer) {
    const ExitVerdict verdict = judge_exit_code(result.exitCode, windows_installer);
    if (verdict.error) {
        throw core::CommandError(*verdict.error);
    }
    result.restartRequired = verdict.restart_required;
    return result;
}

// The system's msiexec.exe, by its full path, once no other installation runs.
UninstallResult run_windows_installer(const UninstallPlan& plan, const std::string& program_id,
                                      UninstallResult result, std::chrono::milliseconds grace) {
    // An empty path means the system-folder lookup failed, so GetLastError is read at once, before
    // another call can overwrite it.
    const std::string msiexec = platform::from_wide(platform::system_program_path(L"msiexec.exe"));
    if (msiexec.empty()) {
        throw core::CommandError("无法启动卸载程序：" + platform::system_error_text(GetLastError()));
    }
    // The lock is taken before the wait for other installations and is held until judged returns.
    // Two runs in this process therefore cannot both pass the wait and start msiexec together.
    const std::lock_guard turn(windows_installer_turn());
    wait_for_windows_installer();
    return judged(run_program(msiexec, plan.msi_args, ExeSuffix::never, std::move(result), program_id, grace),
                  true);
}

} // namespace

// The kill step runs before the command is even checked, so an empty or missing uninstaller still
// has its folder's processes ended first.
UninstallResult run_uninstaller(const std::string& command, const std::string& install_location,
                                bool kill_before, const std::string& program_id,
                                std::chrono::milliseconds grace) {
    UninstallResult result;
    result.command = command;
    if (kill_before) {
        result.killed = kill_step(install_location);
    }
    const std::string_view text = core::trim(command);
    // A command made only of whitespace trims to empty and fails here.
    if (text.empty()) {
        throw core::CommandError("卸载命令为空");
    }
    // A non-empty `missing` names a path the reader probed with is_existing_file and did not find.
    const UninstallCommand read = read_uninstall_command(text, platform::is_existing_file);
    if (!read.missing.empty()) {
        throw core::CommandError("卸载程序不存在：" + read.missing);
    }
    const ParsedCommand& parsed = read.parsed;
    if (parsed.program.find_first_of("\\/") != std::string::npos && !platform::path_exists(parsed.program)) {
        throw core::CommandError("卸载程序不存在：" + parsed.program);
    }
    return judged(run_program(parsed.program, parsed.args,
                              read.cut_at_space ? ExeSuffix::never : ExeSuffix::allowed, std::move(result),
                              program_id, grace),
                  false);
}

// A Windows Installer plan skips run_uninstaller, so the kill step and the `command` field are
// repeated here for that path.
UninstallResult run_uninstall(const inventory::InstalledProgram& record, bool prefer_quiet, bool kill_before,
                              std::chrono::milliseconds grace) {
    const auto plan = plan_uninstall(record, prefer_quiet);
    if (!plan) {
        throw core::CommandError("该程序没有可用的卸载命令，可尝试「强制卸载」");
    }
    if (!plan->windows_installer) {
        return run_uninstaller(plan->command, record.installLocation, kill_before, record.id, grace);
    }
    UninstallResult result;
    result.command = plan->command;
    if (kill_before) {
        result.killed = kill_step(record.installLocation);
    }
    return run_windows_installer(*plan, record.id, std::move(result), grace);
}

// The default grace applies. The kill flag comes from stored settings on each call, and
// `prefer_quiet` defaults to the normal plan.
UninstallResult uninstall_program(const inventory::InstalledProgram& record,
                                  std::optional<bool> prefer_quiet) {
    return run_uninstall(record, prefer_quiet.value_or(false), store::load_settings().killBeforeUninstall);
}

} // namespace pimbel::uninstall
