/*
 * Builds the PowerShell script that lists the user's main packages and parses its JSON output into
 * PackageEntry values. It also turns entries into program-list records and removal commands. Each
 * JSON object goes through entry_of, which drops any whose PackageFullName fails the identity
 * grammar and reads flags and enums given as numbers or names. is_listed_package and
 * is_removable_package then judge the entries, and store_app_record joins an entry with its
 * manifest texts, logo and date. Every removal command and script parses the full name again
 * before building any text.
 */
#include "packaged/package_listing.h"

#include <vector>

#include "core/json.h"
#include "core/strict_json.h"
#include "core/text.h"
#include "maintenance/powershell_script.h"

namespace pimbel::packaged {

namespace {

// SignatureKind System and the Disabled bit of PackageStatus, as ConvertTo-Json writes enums.
constexpr long long signature_kind_system = 4;
constexpr long long status_disabled_bit = 8;

// A missing key or a value that is not a string gives empty text.
std::string text_of(const core::Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts; a missing key, null or the string "true" gives false.
bool flag_of(const core::Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Enums arrive as numbers from ConvertTo-Json, or as their names when a script turned them into text.
bool enum_is(const core::Json& object, const char* key, long long number, std::string_view name) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return false;
    }
    if (it->is_number_integer()) {
        // A number must match exactly; a name matches regardless of letter case.
        return it->get<long long>() == number;
    }
    return it->is_string() && core::ascii_lower(it->get<std::string>()) == core::ascii_lower(name);
}

bool unavailable_status(const core::Json& object) {
    const auto it = object.find("Status");
    if (it == object.end()) {
        return false;
    }
    if (it->is_number_integer()) {
        // Tested as a bit mask, so any status number with bit 8 set counts whatever its other
        // bits: 8 and 9 are both unavailable.
        return (it->get<long long>() & status_disabled_bit) != 0;
    }
    if (!it->is_string()) {
        return false;
    }
    const std::string status = core::ascii_lower(it->get<std::string>());
    // Substring match on the lower-cased text, so a name such as "PackageDisabled" or a
    // comma-joined list holding "Staged" counts.
    for (const std::string_view word : {"disabled", "notavailable", "staged"}) {
        if (status.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::optional<PackageEntry> entry_of(const core::Json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    PackageEntry entry;
    entry.full_name = text_of(object, "PackageFullName");
    // The object is dropped here, before any other field is read, when its full name fails the
    // grammar.
    auto identity = parse_package_full_name(entry.full_name);
    if (!identity) {
        return std::nullopt;
    }
    entry.identity = std::move(*identity);
    // Rebuilt from the parsed identity rather than read from the listing's PackageFamilyName.
    entry.family_name = family_name_of(entry.identity);
    entry.publisher = text_of(object, "Publisher");
    entry.install_location = text_of(object, "InstallLocation");
    entry.framework = flag_of(object, "IsFramework");
    entry.resource = flag_of(object, "IsResourcePackage");
    entry.bundle = flag_of(object, "IsBundle");
    entry.non_removable = flag_of(object, "NonRemovable");
    entry.system_signed = enum_is(object, "SignatureKind", signature_kind_system, "System");
    // A partially staged package counts as unavailable too.
    entry.unavailable = unavailable_status(object) || flag_of(object, "IsPartiallyStaged");
    return entry;
}

} // namespace

std::string listing_script() {
    // -InputObject keeps one package an array; enums stay numbers.
    return std::string(maintenance::utf8_prefix) +
           "$ErrorActionPreference='Stop'; "
           "$p=@(Get-AppxPackage -PackageTypeFilter Main | Select-Object Name,Publisher,Architecture,"
           "ResourceId,Version,PackageFullName,InstallLocation,IsFramework,PackageFamilyName,PublisherId,"
           "IsResourcePackage,IsBundle,IsPartiallyStaged,NonRemovable,SignatureKind,Status); "
           "ConvertTo-Json -InputObject $p -Depth 2 -Compress";
}

std::optional<std::vector<PackageEntry>> parse_package_listing(std::string_view json_text) {
    const std::string_view text = core::trim(json_text);
    std::vector<PackageEntry> entries;
    if (text.empty()) {
        return entries; // no package at all: PowerShell writes nothing
    }
    const auto value = core::parse_json_strict(text);
    // A number, a string or unparsable text gives none, which keeps broken output apart from an
    // empty listing.
    if (!value || !(value->is_array() || value->is_object())) {
        return std::nullopt;
    }
    // A lone object is wrapped so both shapes go through one loop. Items that are not objects, or
    // that fail the grammar, are skipped without failing the listing.
    const core::Json items = value->is_array() ? *value : core::Json::array({*value});
    for (const core::Json& item : items) {
        if (auto entry = entry_of(item)) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

bool is_listed_package(const PackageEntry& entry) {
    return !entry.framework && !entry.resource && !entry.bundle && !entry.unavailable;
}

bool is_removable_package(const PackageEntry& entry) {
    return !entry.non_removable && !entry.system_signed;
}

std::string store_app_id(std::string_view full_name) {
    return std::string(store_app_tag) + ":" + std::string(full_name);
}

std::optional<PackageIdentity> store_app_identity(std::string_view id) {
    const std::string prefix = std::string(store_app_tag) + ":";
    // The prefix is matched with case, so "APPX:" is refused.
    if (!id.starts_with(prefix)) {
        return std::nullopt;
    }
    return parse_package_full_name(id.substr(prefix.size()));
}

std::optional<std::string> removal_command(std::string_view full_name) {
    // Parsing again here means a name reaches the command only in the grammar's shape, whichever
    // path it came by.
    if (!parse_package_full_name(full_name)) {
        return std::nullopt;
    }
    return "Remove-AppxPackage -Package " + maintenance::quote_literal(full_name);
}

std::optional<std::string> removal_script(std::string_view full_name) {
    const auto command = removal_command(full_name);
    if (!command) {
        return std::nullopt;
    }
    // Windows' own message on standard error and a nonzero exit when the removal fails.
    return std::string(maintenance::utf8_prefix) + "try { " + *command +
           " -ErrorAction Stop } catch { [Console]::Error.Write($_.Exception.Message); exit 1 }";
}

std::string subject_common_name(std::string_view subject) {
    // Parts are split at commas outside quotation marks: "CN=\"Contoso, Inc\"" is one part.
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    // The loop runs up to i == size so the last part is added too. "CN=\"Acme, Ltd\", O=Acme"
    // splits into CN="Acme, Ltd" and O=Acme.
    for (std::size_t i = 0; i <= subject.size(); ++i) {
        if (i == subject.size() || (subject[i] == ',' && !quoted)) {
            parts.push_back(core::trim(subject.substr(start, i - start)));
            start = i + 1;
        } else if (subject[i] == '"') {
            quoted = !quoted;
        }
    }
    for (const std::string_view part : parts) {
        // Only the first trimmed part that starts with an upper-case "CN=" counts, and with none
        // the result is empty. Surrounding quotation marks are removed, so the example gives Acme,
        // Ltd.
        if (part.starts_with("CN=")) {
            std::string_view name = core::trim(part.substr(3));
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                name = name.substr(1, name.size() - 2);
            }
            return std::string(name);
        }
    }
    return {};
}

inventory::InstalledProgram store_app_record(const PackageEntry& entry, const ManifestTexts& texts,
                                             std::string logo, std::string install_date) {
    inventory::InstalledProgram record;
    record.id = store_app_id(entry.full_name);
    const std::string_view display = core::trim(texts.display_name);
    // A display name that is blank after trimming falls back to the package name from the
    // identity.
    record.name = display.empty() ? entry.identity.name : std::string(display);
    const std::string_view publisher = core::trim(texts.publisher_display_name);
    // A blank publisher display name falls back to the common name of the signing subject.
    record.publisher = publisher.empty() ? subject_common_name(entry.publisher) : std::string(publisher);
    record.version = entry.identity.version;
    record.installDate = std::move(install_date);
    record.installLocation = entry.install_location;
    // Empty when the full name fails the grammar.
    record.uninstallString = removal_command(entry.full_name).value_or(std::string());
    record.hive = std::string(store_app_tag);
    record.iconSource = std::move(logo);
    // Marks packages that Windows refuses to remove.
    record.system = !is_removable_package(entry);
    return record;
}

} // namespace pimbel::packaged
