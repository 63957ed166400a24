// What runs to remove a program: its registered command, or for a Windows Installer product the
// system's msiexec with the product code; in quiet mode the installer kind's own quiet switches.
// And what Windows Installer's exit codes mean. Pure; never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inventory/installed_program.h"

namespace pimbel::uninstall {

struct UninstallPlan {
    // The command as shown in the answer and the log.
    std::string command;
    // Runs the system folder's msiexec.exe with `msi_args` instead of splitting `command`.
    bool windows_installer = false;
    std::vector<std::string> msi_args;
};

// Normal: a Windows Installer product (valid product code) is removed with "/X{code}" and the
// installer's basic progress UI; anything else runs its registered command. Quiet, in order: the
// entry's QuietUninstallString; Windows Installer with no UI and no restart; Inno Setup, NSIS,
// InstallShield, WiX bundles and Squirrel with their quiet switches; else the normal command.
// None when there is nothing to run.
std::optional<UninstallPlan> plan_uninstall(const inventory::InstalledProgram& record, bool quiet);

// Whether the quiet plan of a record still shows the uninstaller's own wizard.
bool quiet_shows_wizard(const inventory::InstalledProgram& record);

struct ExitVerdict {
    // A failure text for exit codes that mean nothing was removed.
    std::optional<std::string> error;
    bool restart_required = false;
};

// 3010 and 1641 are success with a restart pending, for every kind; 1602, 1605, 1618 and the
// refusals of a missing elevation (1625, 1730) are failures of a Windows Installer run.
ExitVerdict judge_exit_code(std::int32_t exit_code, bool windows_installer);

extern const char* const restart_note;
extern const char* const elevation_text;

} // namespace pimbel::uninstall
