/*
 * Maps the four source tags to a registry root and Uninstall path, turns a program id
 * ("tag:subkey") back into its parts, builds the key name shown to the user, and writes records as
 * JSON. resolve_source_tag is the one tag check: parse_program_id refuses an id whose tag it does
 * not know, and uninstall_key_display shows such a tag with an ellipsis in place of the path.
 */
#include "inventory/installed_program.h"

#include "core/json.h"

namespace pimbel::inventory {

namespace {
constexpr std::string_view native_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr std::string_view wow_path = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
} // namespace

// Built once on first call, and the returned reference stays valid; the row order is the order the
// registry scan walks.
const std::vector<SourceTagRow>& source_tags() {
    static const std::vector<SourceTagRow> rows = {
        {"hklm64", {RootKey::local_machine, native_path}},
        {"hklm32", {RootKey::local_machine, wow_path}},
        {"hkcu", {RootKey::current_user, native_path}},
        {"hkcu32", {RootKey::current_user, wow_path}},
    };
    return rows;
}

// Exact, case-sensitive match, so "HKLM64" gives none.
std::optional<UninstallLocation> resolve_source_tag(std::string_view tag) {
    for (const auto& row : source_tags()) {
        if (row.tag == tag) {
            return row.location;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> parse_program_id(std::string_view id) {
    // Splits at the first colon only: "hklm64:a:b" gives ("hklm64", "a:b"), and ":x" fails because
    // its empty tag resolves to nothing.
    const std::size_t colon = id.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view tag = id.substr(0, colon);
    const std::string_view subkey = id.substr(colon + 1);
    // A NUL would cut the name short at the registry and so name a sibling key.
    if (!resolve_source_tag(tag) || subkey.empty() ||
        subkey.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::make_pair(std::string(tag), std::string(subkey));
}

std::string uninstall_key_display(std::string_view tag, std::string_view subkey) {
    // The root name comes from the tag's prefix alone: any tag starting "hklm" shows the machine
    // hive, and every other tag shows the user hive.
    std::string text = tag.starts_with("hklm") ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    if (const auto location = resolve_source_tag(tag)) {
        text += '\\';
        text += location->path;
        text += '\\';
    } else {
        text += "\\\xE2\x80\xA6\\"; // backslash, horizontal ellipsis, backslash
    }
    text += subkey;
    return text;
}

// Writes the thirteen record keys; installerKind and productCode stay out, and to_list_json adds
// only the kind.
core::Json to_json(const InstalledProgram& p) {
    core::Json j = core::Json::object();
    j["id"] = p.id;
    j["name"] = p.name;
    j["publisher"] = p.publisher;
    j["version"] = p.version;
    j["installDate"] = p.installDate;
    j["installLocation"] = p.installLocation;
    j["uninstallString"] = p.uninstallString;
    j["quietUninstallString"] = p.quietUninstallString;
    j["estimatedSizeKb"] = p.estimatedSizeKb;
    j["hive"] = p.hive;
    j["iconSource"] = p.iconSource;
    j["iconIndex"] = p.iconIndex;
    j["system"] = p.system;
    return j;
}

core::Json to_list_json(const std::vector<InstalledProgram>& programs) {
    core::Json list = core::Json::array();
    for (const auto& p : programs) {
        core::Json j = to_json(p);
        // The kind goes out as its short name, for example "msi".
        j["installerKind"] = installer_kind_name(p.installerKind);
        list.push_back(std::move(j));
    }
    return list;
}

} // namespace pimbel::inventory
