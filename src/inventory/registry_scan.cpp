/*
 * Walks the Uninstall locations in source_tags order, opens each entry subkey, and hands
 * evaluate_entry a reader over that entry's values. Each record it accepts gets an installer kind
 * from recognise_kind before it is appended. One SeenSet runs through all four locations, so
 * evaluate_entry sees what earlier locations left in it. uninstall_entry_exists reopens a single
 * entry named by a program id.
 */
#include "inventory/registry_scan.h"

#include <windows.h>

#include "inventory/entry_rules.h"
#include "inventory/installer_kind.h"
#include "inventory/msi_products.h"

#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/wide.h"

namespace pimbel::inventory {

namespace {

HKEY root_key_handle(RootKey root) {
    return root == RootKey::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The installer kind from the entry's values; an MSI entry also keeps its product code.
void recognise_kind(HKEY entry, const std::string& subkey, InstalledProgram& program) {
    // The string_view fields point into subkey and the program's strings, which outlive evidence.
    KindEvidence evidence;
    evidence.subkey = subkey;
    evidence.uninstall_string = program.uninstallString;
    evidence.quiet_uninstall_string = program.quietUninstallString;
    evidence.install_location = program.installLocation;
    evidence.windows_installer = platform::read_dword_value(entry, L"WindowsInstaller");
    // Only the presence of BundleProviderKey matters, not its value.
    evidence.has_bundle_provider_key = platform::query_value(entry, L"BundleProviderKey").has_value();
    for (const std::wstring& value : platform::enum_value_names(entry)) {
        evidence.value_names.push_back(platform::from_wide(value));
    }
    // A Windows Installer query, made only for entries whose key is a product code.
    evidence.knows_product = msi_knows_product;
    program.installerKind = recognise_installer_kind(evidence);
    if (program.installerKind == InstallerKind::windows_installer) {
        // Empty when neither the key name nor the command holds a code.
        program.productCode = product_code_of(subkey, program.uninstallString).value_or("");
    }
}

void scan_uninstall_view(HKEY root, const std::wstring& key_path, std::string_view tag,
                         std::vector<InstalledProgram>& result, SeenSet& seen) {
    // A location that cannot be opened adds nothing.
    const platform::unique_hkey location = platform::open_key(root, key_path);
    if (!location) {
        return;
    }
    for (const std::wstring& name : platform::enum_subkey_names(location.get())) {
        // Opened by name, it would be the sibling named by the text before the NUL.
        if (name.find(L'\0') != std::wstring::npos) {
            continue;
        }
        const platform::unique_hkey entry = platform::open_key(location.get(), name);
        if (!entry) {
            continue;
        }
        // Reads this entry's values by name; the capture by reference is only used during this
        // iteration's evaluate_entry call.
        const ValueReader read = [&](std::string_view value_name) {
            return platform::query_value(entry.get(), platform::to_wide(value_name).c_str());
        };
        const std::string subkey = platform::from_wide(name);
        // evaluate_entry decides whether the entry becomes a record at all.
        if (auto program = evaluate_entry(tag, subkey, read, platform::environment_lookup(), seen)) {
            recognise_kind(entry.get(), subkey, *program);
            result.push_back(std::move(*program));
        }
    }
}

} // namespace

std::vector<InstalledProgram> scan_installed_programs() {
    std::vector<InstalledProgram> result;
    SeenSet seen;
    for (const auto& row : source_tags()) {
        scan_uninstall_view(root_key_handle(row.location.root), platform::to_wide(row.location.path), row.tag,
                            result, seen);
    }
    return result;
}

bool uninstall_entry_exists(std::string_view program_id) {
    // An id that fails to parse, or whose tag resolves to nothing, gives false before any key path
    // is built.
    const auto id = parse_program_id(program_id);
    const auto location = id ? resolve_source_tag(id->first) : std::nullopt;
    if (!location) {
        return false;
    }
    const std::wstring path = platform::to_wide(location->path) + L"\\" + platform::to_wide(id->second);
    // Only whether the key opens is tested.
    return static_cast<bool>(platform::open_key(root_key_handle(location->root), path));
}

} // namespace pimbel::inventory
