// What Windows' package list says about the current user's packaged apps, read from the JSON that
// PowerShell's Get-AppxPackage writes, and the records the program list shows for them. The
// scripts built here take a package name only after it has passed the identity grammar. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/installed_program.h"
#include "packaged/package_identity.h"

namespace pimbel::packaged {

// The source tag and id prefix of packaged apps in the program list.
inline constexpr std::string_view store_app_tag = "appx";

struct PackageEntry {
    PackageIdentity identity;
    std::string full_name;
    std::string family_name;
    std::string publisher; // the signing subject, "CN=…, O=…"
    std::string install_location;
    bool framework = false;
    bool resource = false;
    bool bundle = false;
    bool non_removable = false;
    bool system_signed = false;
    bool unavailable = false; // staged, disabled or not available
};

// The script that lists the current user's main packages as one JSON array.
std::string listing_script();

// Entries in listing order. Objects whose full name fails the identity grammar are dropped; none
// when the text is not a JSON array or object of the listing's shape.
std::optional<std::vector<PackageEntry>> parse_package_listing(std::string_view json_text);

// Main packages the user can see: no frameworks, resource packages or bundles, nothing unavailable.
bool is_listed_package(const PackageEntry& entry);

// Windows refuses to remove system-signed and non-removable packages.
bool is_removable_package(const PackageEntry& entry);

// "appx:" and the full name.
std::string store_app_id(std::string_view full_name);
// The full name of a packaged app's id; none for other ids and for names outside the grammar.
std::optional<PackageIdentity> store_app_identity(std::string_view id);

// The removal as it runs and as history records it: Remove-AppxPackage with the quoted full name.
// None when the name fails the identity grammar.
std::optional<std::string> removal_command(std::string_view full_name);
// The removal command inside the script that reports Windows' own error text on standard error.
std::optional<std::string> removal_script(std::string_view full_name);

// The texts the manifest gave, already resolved; empty ones fall back to the package's own names.
struct ManifestTexts {
    std::string display_name;
    std::string publisher_display_name;
};

// The program-list record of a packaged app. `logo` is the chosen logo file (empty when none) and
// `install_date` the "YYYY-MM-DD" of its install folder (empty when unknown).
inventory::InstalledProgram store_app_record(const PackageEntry& entry, const ManifestTexts& texts,
                                             std::string logo, std::string install_date);

// The common name of a signing subject: "CN=Contoso, O=Contoso" gives "Contoso".
std::string subject_common_name(std::string_view subject);

} // namespace pimbel::packaged
