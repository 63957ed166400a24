// The package identity grammar of packaged (Store) apps: full names
// "name_version_architecture_resourceid_publisherid" and family names "name_publisherid". Texts
// that are not exactly that shape answer none, so nothing else can reach a PowerShell command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimbel::packaged {

struct PackageIdentity {
    std::string name;
    std::string version;
    std::string architecture;
    std::string resource_id; // may be empty
    std::string publisher_id;
};

std::optional<PackageIdentity> parse_package_full_name(std::string_view text);
bool is_package_family_name(std::string_view text);

// "name_publisherid".
std::string family_name_of(const PackageIdentity& identity);

} // namespace pimbel::packaged
