// Turning one Uninstall entry's values into an InstalledProgram, or deciding to skip it. Works on
// an injected value reader so the rules run without a registry; never fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/env_refs.h"
#include "core/registry_value.h"
#include "inventory/installed_program.h"

namespace pimbel::inventory {

// Answers the raw value of the entry's value `name`, or nothing when it is absent or unreadable.
using ValueReader = std::function<std::optional<core::RegistryValue>(std::string_view name)>;

using SeenSet = std::unordered_set<std::string>;

// (iconSource, iconIndex) of a DisplayIcon value.
std::pair<std::string, std::int32_t> parse_display_icon(std::string_view value);

// An optional sign and digits, the whole text, within 32 bits; anything else is 0.
std::int32_t parse_icon_index(std::string_view text);

// Exactly eight ASCII digits become YYYY-MM-DD; other texts are kept.
std::string rewrite_install_date(std::string_view date);

// Entries that belong to Windows itself.
bool is_system_entry(std::string_view name, std::string_view location);

std::string dedupe_key(std::string_view name, std::string_view version, std::string_view uninstall);

// The record for one entry, or nothing when a rule skips it. A kept entry's dedupe key is added
// to `seen`; an entry whose key is already there is skipped.
std::optional<InstalledProgram> evaluate_entry(std::string_view tag, std::string_view subkey,
                                               const ValueReader& read, const core::EnvLookup& env,
                                               SeenSet& seen);

} // namespace pimbel::inventory
