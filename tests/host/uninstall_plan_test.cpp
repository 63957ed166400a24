// What runs to remove a program, quiet or not, and what Windows Installer's exit codes mean.
#include <gtest/gtest.h>

#include "uninstall/uninstall_plan.h"

namespace pimbel::uninstall {
namespace {

using inventory::InstalledProgram;
using inventory::InstallerKind;

// A well-formed product code in braces; a valid code lets the Windows Installer plans below be
// built from it in place of the registered command.
constexpr const char* code = "{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23}";

// Builds a record with a fixed id and name; the quiet command and product code default to empty.
InstalledProgram program(InstallerKind kind, std::string uninstall, std::string quiet = "",
                         std::string product = "") {
    InstalledProgram p;
    p.id = "hklm64:App";
    p.name = "App";
    p.installerKind = kind;
    p.uninstallString = std::move(uninstall);
    p.quietUninstallString = std::move(quiet);
    p.productCode = std::move(product);
    return p;
}

TEST(UninstallPlan, NormalAndQuietCommandsPerKind) {
    struct Case {
        const char* what;
        InstalledProgram record;
        const char* normal;
        const char* quiet;
        // wizard is the expected answer of quiet_shows_wizard: true where quiet planning cannot
        // add silencing switches and there is no quiet command of the entry's own.
        bool wizard;
    };
    const std::string msi = std::string("MsiExec.exe /I") + code;
    // With a valid code, the registered "/I" command is set aside and both plans uninstall with
    // /X. A product code holding marks and & is no code, so the registered command runs unchanged
    // for both. Switches the command already has, compared without case as /norestart shows, are
    // not repeated, yet NSIS still gets /S after /s. A quiet command of the entry's own replaces
    // the quiet plan.
    const Case cases[] = {
        {"Windows Installer", program(InstallerKind::windows_installer, msi, "", code),
         "msiexec.exe /X{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23} /qb /norestart",
         "msiexec.exe /X{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23} /qn REBOOT=ReallySuppress", false},
        {"a product code that is not one runs the registered command",
         program(InstallerKind::windows_installer, "MsiExec.exe /I{x}", "", "{x\" /qn & calc}"),
         "MsiExec.exe /I{x}", "MsiExec.exe /I{x}", true},
        {"the entry's quiet command comes first",
         program(InstallerKind::windows_installer, msi, "C:\\App\\q.exe --silent", code),
         "msiexec.exe /X{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23} /qb /norestart", "C:\\App\\q.exe --silent",
         false},
        {"Inno Setup", program(InstallerKind::inno_setup, "\"C:\\App\\unins000.exe\""),
         "\"C:\\App\\unins000.exe\"", "\"C:\\App\\unins000.exe\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART",
         false},
        {"Inno Setup with a switch it already has",
         program(InstallerKind::inno_setup, "\"C:\\App\\unins000.exe\" /norestart"),
         "\"C:\\App\\unins000.exe\" /norestart",
         "\"C:\\App\\unins000.exe\" /norestart /VERYSILENT /SUPPRESSMSGBOXES", false},
        {"NSIS", program(InstallerKind::nsis, "C:\\App\\uninst.exe"), "C:\\App\\uninst.exe",
         "C:\\App\\uninst.exe /S", false},
        {"NSIS with a lower-case /s still gets /S", program(InstallerKind::nsis, "C:\\App\\uninst.exe /s"),
         "C:\\App\\uninst.exe /s", "C:\\App\\uninst.exe /s /S", false},
        {"WiX bundle", program(InstallerKind::wix_bundle, "\"C:\\PC\\{B}\\setup.exe\" /uninstall"),
         "\"C:\\PC\\{B}\\setup.exe\" /uninstall", "\"C:\\PC\\{B}\\setup.exe\" /uninstall /quiet /norestart",
         false},
        {"Squirrel", program(InstallerKind::squirrel, "C:\\L\\Update.exe --uninstall"),
         "C:\\L\\Update.exe --uninstall", "C:\\L\\Update.exe --uninstall -s", false},
        {"InstallShield", program(InstallerKind::install_shield, "C:\\IS\\setup.exe -removeonly"),
         "C:\\IS\\setup.exe -removeonly", "C:\\IS\\setup.exe -removeonly -s", false},
        {"unknown runs its uninstaller", program(InstallerKind::unknown, "C:\\App\\remove.exe"),
         "C:\\App\\remove.exe", "C:\\App\\remove.exe", true},
        {"unknown with a quiet command",
         program(InstallerKind::unknown, "C:\\App\\remove.exe", "C:\\App\\r.exe /q"), "C:\\App\\remove.exe",
         "C:\\App\\r.exe /q", false},
    };
    for (const Case& c : cases) {
        const auto normal = plan_uninstall(c.record, false);
        const auto quiet = plan_uninstall(c.record, true);
        // Both plans must exist, since the lines after dereference them.
        ASSERT_TRUE(normal && quiet) << c.what;
        EXPECT_EQ(normal->command, c.normal) << c.what;
        EXPECT_EQ(quiet->command, c.quiet) << c.what;
        EXPECT_EQ(quiet_shows_wizard(c.record), c.wizard) << c.what;
    }
    const auto msi_plan = plan_uninstall(cases[0].record, true);
    // The Windows Installer plan is flagged and keeps its arguments apart, without the program
    // name.
    EXPECT_TRUE(msi_plan->windows_installer);
    EXPECT_EQ(msi_plan->msi_args,
              (std::vector<std::string>{std::string("/X") + code, "/qn", "REBOOT=ReallySuppress"}));
    // With nothing registered to run, no plan is made.
    EXPECT_FALSE(plan_uninstall(program(InstallerKind::nsis, ""), true));
}

// 3010 and 1641 ask for a restart, and 3010 does so even outside Windows Installer. Messages are
// given only for Windows Installer's 1602, 1605, 1618 and 1730; the same 1602 from another
// uninstaller, and Installer's 1603, give none.
TEST(UninstallPlan, WindowsInstallerExitCodes) {
    struct Case {
        int code;
        bool msi;
        const char* error;
        bool restart;
    };
    const Case cases[] = {
        {0, true, nullptr, false},
        {3010, true, nullptr, true},
        {1641, true, nullptr, true},
        {3010, false, nullptr, true},
        {1602, true, "已取消卸载", false},
        {1605, true, "该程序已不在 Windows Installer 的记录中", false},
        {1618, true, "另一个安装或卸载正在进行，请稍后再试", false},
        {1730, true, "该卸载程序需要管理员权限，请点击标题栏「以管理员身份重启」后重试。", false},
        {1602, false, nullptr, false}, // another uninstaller's own code
        {1603, true, nullptr, false},  // answered as an exit code, as any other failure of the program
    };
    for (const Case& c : cases) {
        const ExitVerdict v = judge_exit_code(c.code, c.msi);
        // value_or("") lets an absent error and a null expected text compare equal.
        EXPECT_EQ(v.error.value_or(""), c.error ? c.error : "") << c.code;
        EXPECT_EQ(v.restart_required, c.restart) << c.code;
    }
}

} // namespace
} // namespace pimbel::uninstall
