// The name of the folder that holds what cleaning moved aside instead of deleting, one at the root
// of each volume. The deletion policy refuses every path through it; only the quarantine's own
// operations reach inside.
#pragma once

#include <string_view>

namespace pimbel::core {

inline constexpr std::string_view quarantine_folder_name = "PimbelQuarantine";
// The name as normalize_name gives it: a component with this form names the quarantine.
inline constexpr std::string_view quarantine_name_key = "pimbelquarantine";

// True when a name of the path, compared as normalize_name gives it, is the quarantine's: what is
// held there is neither a leftover nor a program's folder to measure.
bool passes_through_quarantine(std::string_view path);

} // namespace pimbel::core
