// The installed-program record, the four Uninstall locations it can come from, and its JSON form.
// Parsing helpers answer "none" for anything that is not exactly one of the known forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_fwd.h"
#include "inventory/installer_kind.h"

namespace pimbel::inventory {

struct InstalledProgram {
    std::string id;
    std::string name;
    std::string publisher;
    std::string version;
    std::string installDate;
    std::string installLocation;
    std::string uninstallString;
    std::string quietUninstallString;
    std::uint64_t estimatedSizeKb = 0;
    std::string hive;
    std::string iconSource;
    std::int32_t iconIndex = 0;
    bool system = false;
    // Beyond the thirteen keys of the record's JSON form: the page's list carries the kind as a
    // fourteenth key; the product code stays in the back end.
    InstallerKind installerKind = InstallerKind::unknown;
    std::string productCode;
};

enum class RootKey { local_machine, current_user };

// Where a SourceTag points: a root key and the Uninstall key path below it.
struct UninstallLocation {
    RootKey root;
    std::string_view path;
};

// The four locations in scan order.
struct SourceTagRow {
    std::string_view tag;
    UninstallLocation location;
};
const std::vector<SourceTagRow>& source_tags();

std::optional<UninstallLocation> resolve_source_tag(std::string_view tag);

// (tag, subkey name) of an id such as "hklm64:{5A2F…}"; further colons belong to the subkey name.
std::optional<std::pair<std::string, std::string>> parse_program_id(std::string_view id);

// The entry key's full name as shown to the user.
std::string uninstall_key_display(std::string_view tag, std::string_view subkey);

core::Json to_json(const InstalledProgram& program);

// The page's list: each record's thirteen keys, then `installerKind`.
core::Json to_list_json(const std::vector<InstalledProgram>& programs);

} // namespace pimbel::inventory
