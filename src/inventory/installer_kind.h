// Which installer wrote an Uninstall entry, told from the entry's registry values alone (no
// executable is read), and the Windows Installer product code an entry names. Pure; never fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::inventory {

enum class InstallerKind {
    windows_installer,
    wix_bundle,
    inno_setup,
    install_shield,
    nsis,
    squirrel,
    unknown
};

// "msi", "wixbundle", "inno", "installshield", "nsis", "squirrel", "unknown".
std::string_view installer_kind_name(InstallerKind kind);
std::optional<InstallerKind> parse_installer_kind(std::string_view name);

// What the recognition looks at. `knows_product` answers whether Windows Installer has a product
// of that code; it is asked only for an entry whose key is named by a product code.
struct KindEvidence {
    std::string_view subkey;
    std::string_view uninstall_string;
    std::string_view quiet_uninstall_string;
    std::string_view install_location;
    std::uint32_t windows_installer = 0;
    bool has_bundle_provider_key = false;
    std::vector<std::string> value_names;
    std::function<bool(std::string_view product_code)> knows_product;
};

InstallerKind recognise_installer_kind(const KindEvidence& evidence);

// A product code: a GUID in braces, 38 characters, hex digits in the 8-4-4-4-12 groups.
bool is_product_code(std::string_view text);

// The entry's product code: its key name when that is one, else the first one in its uninstall
// command; none when neither holds one.
std::optional<std::string> product_code_of(std::string_view subkey, std::string_view uninstall_string);

} // namespace pimbel::inventory
