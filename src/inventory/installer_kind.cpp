/*
 * Names the installer kinds and tells which installer wrote an Uninstall entry by running an
 * ordered series of tests over a KindEvidence, where the first match wins. split_program separates
 * an uninstall command's executable from its arguments, file_name and parent_folder cut paths at
 * either slash, and find_product_code scans text for a braced GUID that is_product_code accepts.
 * The order settles entries that fit several kinds: the WindowsInstaller value and msiexec
 * commands come before bundle markers, and NSIS is tried last, so an entry with an Inno marker
 * that also looks like NSIS is reported as Inno.
 */
#include "inventory/installer_kind.h"

#include <array>
#include <utility>

#include "core/quotes.h"
#include "core/text.h"
#include "core/windows_path.h"

namespace pimbel::inventory {

namespace {

// One table serves both directions; names are lower case and parse_installer_kind compares
// exactly, so "MSI" parses to none.
constexpr std::array<std::pair<InstallerKind, std::string_view>, 7> kind_names = {{
    {InstallerKind::windows_installer, "msi"},
    {InstallerKind::wix_bundle, "wixbundle"},
    {InstallerKind::inno_setup, "inno"},
    {InstallerKind::install_shield, "installshield"},
    {InstallerKind::nsis, "nsis"},
    {InstallerKind::squirrel, "squirrel"},
    {InstallerKind::unknown, "unknown"},
}};

bool contains_ci(std::string_view text, std::string_view part) {
    return core::ascii_lower(text).find(core::ascii_lower(part)) != std::string::npos;
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The executable of a command and the text after it: a quoted path, else up to the first ".exe"
// that ends a word, else up to the first blank.
std::pair<std::string_view, std::string_view> split_program(std::string_view command) {
    const std::string_view text = core::trim(command);
    if (text.starts_with('"')) {
        const std::size_t close = text.find('"', 1);
        if (close != std::string_view::npos) {
            return {text.substr(1, close - 1), core::trim(text.substr(close + 1))};
        }
    }
    const std::string lower = core::ascii_lower(text);
    for (std::size_t at = lower.find(".exe"); at != std::string::npos; at = lower.find(".exe", at + 1)) {
        const std::size_t end = at + 4;
        if (end == lower.size() || lower[end] == ' ' || lower[end] == '\t') {
            return {text.substr(0, end), core::trim(text.substr(end))};
        }
    }
    // With no ".exe" ending a word, the first blank or tab ends the program; a command with none
    // is all program.
    const std::size_t blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, blank), core::trim(text.substr(blank))};
}

std::string_view file_name(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view parent_folder(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The first product code anywhere in the text.
std::optional<std::string> find_product_code(std::string_view text) {
    // Tries each '{' in turn; substr stops at the text's end, so a brace near the end yields a
    // short text that is_product_code refuses.
    for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
        if (is_product_code(text.substr(at, 38))) {
            return std::string(text.substr(at, 38));
        }
    }
    return std::nullopt;
}

// The names NSIS scripts give their uninstallers, which they write into the install folder.
bool is_nsis_uninstaller_name(std::string_view name) {
    // Whole names only: "Uninstall Foo.exe" matches, "foo_uninstall.exe" does not.
    const std::string lower = core::ascii_lower(name);
    return lower == "uninstall.exe" || lower == "uninst.exe" || lower == "uninstaller.exe" ||
           (lower.starts_with("uninstall ") && lower.ends_with(".exe"));
}

bool is_nsis(const KindEvidence& e) {
    // An empty uninstall command rules NSIS out.
    const auto [program, args] = split_program(e.uninstall_string);
    if (program.empty()) {
        return false;
    }
    // NSIS's silent switch is a case-sensitive "/S"; its scripts register it as the quiet command.
    const auto [quiet_program, quiet_args] = split_program(e.quiet_uninstall_string);
    // "/S" must stand alone: "/S" and "/S /x" count, "/SILENT" does not; the two programs are
    // compared without letter case.
    if (core::ascii_lower(quiet_program) == core::ascii_lower(program) && quiet_args.starts_with("/S") &&
        (quiet_args.size() == 2 || quiet_args[2] == ' ')) {
        return true;
    }
    if (!is_nsis_uninstaller_name(file_name(program))) {
        return false;
    }
    // Failing that, the uninstaller must sit directly in InstallLocation, with quotes and trailing
    // separators dropped; with no location, the name alone decides.
    const std::string_view location = core::without_trailing_separators(core::unquote(e.install_location));
    return location.empty() || core::ascii_lower(parent_folder(program)) == core::ascii_lower(location);
}

} // namespace

// Falls back to "unknown", though every enumerator has a row.
std::string_view installer_kind_name(InstallerKind kind) {
    for (const auto& [k, name] : kind_names) {
        if (k == kind) {
            return name;
        }
    }
    return "unknown";
}

std::optional<InstallerKind> parse_installer_kind(std::string_view name) {
    for (const auto& [k, text] : kind_names) {
        if (text == name) {
            return k;
        }
    }
    return std::nullopt;
}

bool is_product_code(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    // Positions 1 to 36 lie between the braces; dashes at 9, 14, 19 and 24 give the 8-4-4-4-12
    // groups, as in "{12345678-1234-1234-1234-123456789ABC}", with hex digits in either case.
    for (std::size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !is_hex(text[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> product_code_of(std::string_view subkey, std::string_view uninstall_string) {
    if (is_product_code(subkey)) {
        return std::string(subkey);
    }
    return find_product_code(uninstall_string);
}

InstallerKind recognise_installer_kind(const KindEvidence& e) {
    const auto [program, args] = split_program(e.uninstall_string);
    const std::string_view program_name = file_name(program);
    // Only the exact value 1 counts; any other value falls through to the later tests.
    if (e.windows_installer == 1) {
        return InstallerKind::windows_installer;
    }
    const std::string lower_name = core::ascii_lower(program_name);
    // For example "MsiExec.exe /X{…}": the program is "MsiExec.exe" and the arguments hold the
    // code; a bare "msiexec" counts too.
    if ((lower_name == "msiexec.exe" || lower_name == "msiexec") && find_product_code(args)) {
        return InstallerKind::windows_installer;
    }
    // Bundle markers are tested before the product query, so a bundle entry whose key is a GUID
    // stays a bundle.
    if (e.has_bundle_provider_key || contains_ci(e.uninstall_string, "\\Package Cache\\{")) {
        return InstallerKind::wix_bundle;
    }
    // knows_product may be empty; it is only called for keys named by a product code.
    if (is_product_code(e.subkey) && e.knows_product && e.knows_product(e.subkey)) {
        return InstallerKind::windows_installer;
    }
    for (const std::string& name : e.value_names) {
        if (name.starts_with("Inno Setup:")) {
            return InstallerKind::inno_setup;
        }
    }
    // The suffix test ignores letter case.
    if (core::ends_with_ascii_ci(e.subkey, "_is1")) {
        return InstallerKind::inno_setup;
    }
    if (contains_ci(e.uninstall_string, "InstallShield Installation Information\\{")) {
        return InstallerKind::install_shield;
    }
    // The Squirrel form: an Update.exe given "--uninstall" in its arguments, in any letter case.
    if (lower_name == "update.exe" && contains_ci(args, "--uninstall")) {
        return InstallerKind::squirrel;
    }
    if (is_nsis(e)) {
        return InstallerKind::nsis;
    }
    return InstallerKind::unknown;
}

} // namespace pimbel::inventory
