// Running a registered uninstall command and waiting, without time limit, for it and every process
// it starts. Fails with one Chinese sentence (CommandError); a nonzero exit code is an answer, not a
// failure.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "inventory/installed_program.h"
#include "uninstall/uninstall_result.h"

namespace pimbel::uninstall {

// What may still run once the first process has ended and the Uninstall entry is gone gets this long
// before the answer: a farewell page or a program the uninstaller opened must not hold the flow.
inline constexpr std::chrono::milliseconds grace_after_entry_gone{10000};

// Ends the processes running from the install folder first when `kill_before` is set and the
// folder passes the deletion policy; that step never fails the uninstall. Once the first process
// has ended and the Uninstall entry of `program_id` is gone, what still runs gets `grace` more.
// `exitCode` is the first process's; `elapsedMs` covers the whole wait.
UninstallResult run_uninstaller(const std::string& command, const std::string& install_location,
                                bool kill_before, const std::string& program_id,
                                std::chrono::milliseconds grace = grace_after_entry_gone);

// Runs the record's plan (uninstall_plan.h): a Windows Installer product through the system's
// msiexec.exe, one such job at a time and never while another installation runs. Windows
// Installer's refusals fail with their own text; a pending restart is reported in the answer.
UninstallResult run_uninstall(const inventory::InstalledProgram& record, bool prefer_quiet, bool kill_before,
                              std::chrono::milliseconds grace = grace_after_entry_gone);

// The run_uninstall command body: the quiet command only when asked, the program's processes ended
// first when the settings say so.
UninstallResult uninstall_program(const inventory::InstalledProgram& record,
                                  std::optional<bool> prefer_quiet);

} // namespace pimbel::uninstall
