/*
 * Decides what runs to remove a program and reads the uninstaller's exit code. plan_uninstall
 * tries its sources in a fixed order. windows_installer_plan builds msiexec arguments plus a
 * display command, and with_quiet_switches appends the installer kind's switches.
 * quiet_shows_wizard reuses the same builders to tell whether the quiet plan falls back to the
 * normal command. judge_exit_code maps exit codes to a restart flag or a failure text.
 */
#include "uninstall/uninstall_plan.h"

#include "core/text.h"
#include "uninstall/command_line.h"

namespace pimbel::uninstall {

const char* const restart_note = "需要重启计算机以完成卸载";
// This text is shared by the runner's launch refusal (code 740) and by exit codes 1625 and 1730.
const char* const elevation_text = "该卸载程序需要管理员权限，请点击标题栏「以管理员身份重启」后重试。";

namespace {

using inventory::InstallerKind;

// With quiet set, a product code "{code}" gives the args {"/X{code}", "/qn",
// "REBOOT=ReallySuppress"} and the command "msiexec.exe /X{code} /qn REBOOT=ReallySuppress".
std::optional<UninstallPlan> windows_installer_plan(const inventory::InstalledProgram& record, bool quiet) {
    // Only a well-formed product code reaches msiexec's command line.
    if (record.installerKind != InstallerKind::windows_installer ||
        !inventory::is_product_code(record.productCode)) {
        return std::nullopt;
    }
    UninstallPlan plan;
    plan.windows_installer = true;
    plan.msi_args = {"/X" + record.productCode};
    if (quiet) {
        plan.msi_args.insert(plan.msi_args.end(), {"/qn", "REBOOT=ReallySuppress"});
    } else {
        plan.msi_args.insert(plan.msi_args.end(), {"/qb", "/norestart"});
    }
    plan.command = "msiexec.exe";
    // `command` is only for display; the run passes `msi_args` directly.
    for (const std::string& arg : plan.msi_args) {
        plan.command += ' ' + arg;
    }
    return plan;
}

// Compares whole arguments only. For NSIS, which is case-sensitive, an existing "/s" does not
// count, so "/S" is still appended.
bool has_argument(const std::vector<std::string>& args, std::string_view wanted, bool case_sensitive) {
    for (const std::string& arg : args) {
        if (case_sensitive ? arg == wanted : core::ascii_lower(arg) == core::ascii_lower(wanted)) {
            return true;
        }
    }
    return false;
}

// The registered command with the kind's quiet switches appended (those it does not hold yet).
std::optional<std::string> with_quiet_switches(const inventory::InstalledProgram& record) {
    // With no registered command there is nothing to extend, so the quiet branch moves on to the
    // normal plan.
    const std::string base(core::trim(record.uninstallString));
    if (base.empty()) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string_view, bool>> switches;
    switch (record.installerKind) {
    case InstallerKind::inno_setup:
        switches = {{"/VERYSILENT", false}, {"/SUPPRESSMSGBOXES", false}, {"/NORESTART", false}};
        break;
    case InstallerKind::nsis:
        switches = {{"/S", true}}; // NSIS reads only the upper-case switch
        break;
    case InstallerKind::install_shield:
        switches = {{"-s", false}};
        break;
    case InstallerKind::wix_bundle:
        switches = {{"/quiet", false}, {"/norestart", false}};
        break;
    case InstallerKind::squirrel:
        switches = {{"-s", false}};
        break;
    default:
        return std::nullopt;
    }
    // Existing switches come from the split command line. "unins000.exe /SILENT" gains "
    // /VERYSILENT /SUPPRESSMSGBOXES /NORESTART", and an existing "/verysilent" is not added twice.
    const std::vector<std::string> args = split_command_line(base).args;
    std::string command = base;
    for (const auto& [name, case_sensitive] : switches) {
        if (!has_argument(args, name, case_sensitive)) {
            command += ' ';
            command += name;
        }
    }
    return command;
}

} // namespace

std::optional<UninstallPlan> plan_uninstall(const inventory::InstalledProgram& record, bool quiet) {
    if (quiet) {
        if (!core::trim(record.quietUninstallString).empty()) {
            // The non-blank check is made on a trimmed copy, but the string is returned as
            // registered.
            return UninstallPlan{record.quietUninstallString, false, {}};
        }
        if (auto plan = windows_installer_plan(record, true)) {
            return plan;
        }
        if (auto command = with_quiet_switches(record)) {
            return UninstallPlan{*command, false, {}};
        }
    }
    // This is reached when quiet is off or when no quiet source applied.
    if (auto plan = windows_installer_plan(record, false)) {
        return plan;
    }
    if (auto command = choose_uninstall_command(record, false)) {
        return UninstallPlan{*command, false, {}};
    }
    return std::nullopt;
}

// Mirrors the quiet branch of plan_uninstall. It answers true when none of the three quiet sources
// applies, including when there is nothing to run at all.
bool quiet_shows_wizard(const inventory::InstalledProgram& record) {
    if (!core::trim(record.quietUninstallString).empty() || windows_installer_plan(record, true)) {
        return false;
    }
    return !with_quiet_switches(record).has_value();
}

ExitVerdict judge_exit_code(std::int32_t exit_code, bool windows_installer) {
    ExitVerdict verdict;
    // The restart codes are checked before the installer kind, so any uninstaller returning 3010
    // or 1641 reports a pending restart.
    if (exit_code == 3010 || exit_code == 1641) {
        verdict.restart_required = true;
        return verdict;
    }
    // For a plain uninstaller every other code, 1602 included, gives no error.
    if (!windows_installer) {
        return verdict;
    }
    switch (exit_code) {
    case 1602:
        verdict.error = "已取消卸载";
        break;
    case 1605:
        verdict.error = "该程序已不在 Windows Installer 的记录中";
        break;
    case 1618:
        verdict.error = "另一个安装或卸载正在进行，请稍后再试";
        break;
    case 1625: // the system's policy forbids it without elevation
    case 1730: // the product can be removed only by an administrator
        verdict.error = elevation_text;
        break;
    default:
        break;
    }
    return verdict;
}

} // namespace pimbel::uninstall
