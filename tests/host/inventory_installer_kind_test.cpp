// Which installer wrote an Uninstall entry, from its registry values alone.
#include <gtest/gtest.h>

#include "core/json.h"
#include "inventory/installed_program.h"
#include "inventory/installer_kind.h"

namespace pimbel::inventory {
namespace {

// This is the only product code the fake lookup accepts. Cases use it as a subkey or inside an
// msiexec command.
constexpr const char* code = "{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23}";

// These are the raw registry facts for one case. The defaults stand for absent values, so each
// designated initialiser names only what that case sets.
struct Entry {
    std::string_view subkey;
    std::string_view uninstall;
    std::string_view quiet = "";
    std::string_view location = "";
    std::uint32_t windows_installer = 0;
    bool bundle = false;
    std::vector<std::string> names = {};
};

// Windows Installer knows only `code`.
KindEvidence evidence(const Entry& e) {
    KindEvidence k;
    k.subkey = e.subkey;
    k.uninstall_string = e.uninstall;
    k.quiet_uninstall_string = e.quiet;
    k.install_location = e.location;
    k.windows_installer = e.windows_installer;
    k.has_bundle_provider_key = e.bundle;
    k.value_names = e.names;
    // knows_product is the recogniser's only product lookup here, so a GUID subkey counts as
    // Windows Installer only when it equals code.
    k.knows_product = [](std::string_view c) { return c == code; };
    return k;
}

struct KindCase {
    const char* what;
    Entry entry;
    InstallerKind expected;
};

TEST(InstallerKind, RecognisedFromTheEntryAlone) {
    // msiexec counts only with a braced product code after its switch, spaced or not, bare or by
    // full path. A cached setup.exe under Package Cache or a BundleProviderKey makes a WiX bundle.
    // Inno Setup is recognised from a value name or an _is1 subkey, and InstallShield from its
    // Installation Information folder. Squirrel needs Update.exe plus --uninstall. NSIS needs an
    // upper-case /S quiet switch or an uninstaller name inside the install folder.
    const KindCase cases[] = {
        {"WindowsInstaller 1",
         {.subkey = "App", .uninstall = "C:\\x.exe", .windows_installer = 1},
         InstallerKind::windows_installer},
        {"msiexec with a product code",
         {.subkey = "App", .uninstall = "MsiExec.exe /X{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23}"},
         InstallerKind::windows_installer},
        {"msiexec by its full path",
         {.subkey = "App",
          .uninstall = "\"C:\\Windows\\System32\\msiexec.exe\" /I {6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23}"},
         InstallerKind::windows_installer},
        {"msiexec without a product code",
         {.subkey = "App", .uninstall = "msiexec.exe /x app.msi"},
         InstallerKind::unknown},
        {"a key Windows Installer knows",
         {.subkey = code, .uninstall = ""},
         InstallerKind::windows_installer},
        {"a GUID key Windows Installer does not know",
         {.subkey = "{00000000-0000-0000-0000-000000000000}", .uninstall = "C:\\a\\b.exe"},
         InstallerKind::unknown},
        {"a WiX bundle's cached executable",
         {.subkey = "{11111111-2222-3333-4444-555555555555}",
          .uninstall =
              "\"C:\\ProgramData\\Package Cache\\{11111111-2222-3333-4444-555555555555}\\setup.exe\" "
              "/uninstall"},
         InstallerKind::wix_bundle},
        {"BundleProviderKey",
         {.subkey = "B", .uninstall = "C:\\b\\x.exe", .bundle = true},
         InstallerKind::wix_bundle},
        {"an Inno Setup value",
         {.subkey = "App",
          .uninstall = "\"C:\\App\\unins000.exe\"",
          .names = {"DisplayName", "Inno Setup: App Path"}},
         InstallerKind::inno_setup},
        {"an _is1 key",
         {.subkey = "{A1B2}_is1", .uninstall = "\"C:\\App\\unins000.exe\""},
         InstallerKind::inno_setup},
        {"InstallShield",
         {.subkey = "App",
          .uninstall =
              "\"C:\\Program Files (x86)\\InstallShield Installation Information\\{ABC}\\setup.exe\" "
              "-runfromtemp -remove"},
         InstallerKind::install_shield},
        {"Squirrel",
         {.subkey = "slack",
          .uninstall = "\"C:\\Users\\u\\AppData\\Local\\slack\\Update.exe\" --uninstall -s"},
         InstallerKind::squirrel},
        {"Update.exe without --uninstall",
         {.subkey = "x", .uninstall = "C:\\x\\Update.exe --check"},
         InstallerKind::unknown},
        {"NSIS with its /S quiet command",
         {.subkey = "App",
          .uninstall = "\"C:\\Program Files\\App\\remove.exe\"",
          .quiet = "\"C:\\Program Files\\App\\remove.exe\" /S"},
         InstallerKind::nsis},
        {"NSIS's uninstaller name in the install folder",
         {.subkey = "App",
          .uninstall = "C:\\Program Files\\App\\uninst.exe",
          .location = "C:\\Program Files\\App\\"},
         InstallerKind::nsis},
        {"an uninstaller name outside the install folder",
         {.subkey = "App", .uninstall = "C:\\Other\\uninstall.exe", .location = "C:\\Program Files\\App"},
         InstallerKind::unknown},
        {"a lower-case /s is not NSIS's switch",
         {.subkey = "App", .uninstall = "C:\\App\\remove.exe", .quiet = "C:\\App\\remove.exe /s"},
         InstallerKind::unknown},
        {"nothing known",
         {.subkey = "App", .uninstall = "C:\\App\\remove.exe /quiet"},
         InstallerKind::unknown},
    };
    for (const KindCase& c : cases) {
        // Comparing kind names rather than enum values makes a failure print readable text, and
        // the case label names the entry.
        EXPECT_EQ(installer_kind_name(recognise_installer_kind(evidence(c.entry))),
                  installer_kind_name(c.expected))
            << c.what;
    }
}

// A product code is a braced, hyphenated GUID of hex digits. One digit short, a non-hex digit or
// missing braces each fail.
TEST(InstallerKind, ProductCodesAndNames) {
    EXPECT_TRUE(is_product_code(code));
    EXPECT_FALSE(is_product_code("{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F2}"));
    EXPECT_FALSE(is_product_code("{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F2G}"));
    EXPECT_FALSE(is_product_code("6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23"));
    // A subkey that is itself a code wins. Otherwise the braced code is taken from the command,
    // and an invalid one gives nullopt.
    EXPECT_EQ(product_code_of(code, "MsiExec.exe /I{00000000-0000-0000-0000-000000000001}"), code);
    EXPECT_EQ(product_code_of("App", "MsiExec.exe /I{00000000-0000-0000-0000-000000000001}"),
              "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(product_code_of("App", "MsiExec.exe /I{nope}"), std::nullopt);
    // Each kind listed must survive a round trip through its name.
    for (const auto kind : {InstallerKind::windows_installer, InstallerKind::wix_bundle,
                            InstallerKind::inno_setup, InstallerKind::install_shield, InstallerKind::nsis,
                            InstallerKind::squirrel, InstallerKind::unknown}) {
        EXPECT_EQ(parse_installer_kind(installer_kind_name(kind)), kind);
    }
}

// One program's own JSON has 13 keys. The list form adds installerKind as a 14th key, placed after
// all others, and writes inno_setup as "inno".
TEST(InstallerKind, TheListCarriesTheKindLastAndTheRecordKeepsThirteenKeys) {
    InstalledProgram p;
    p.id = "hklm64:App";
    p.name = "App";
    p.installerKind = InstallerKind::inno_setup;
    EXPECT_EQ(to_json(p).size(), 13u);
    const core::Json list = to_list_json({p});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].size(), 14u);
    EXPECT_EQ(list[0].items().begin().key(), "id");
    EXPECT_EQ(std::prev(list[0].end()).key(), "installerKind");
    EXPECT_EQ(list[0]["installerKind"], "inno");
}

} // namespace
} // namespace pimbel::inventory
