// The one normalisation of names for every comparison of leftover matching and the deletion policy.
// Pure; never fails (ill-formed UTF-8 is dropped like any other non-alphanumeric character).
#pragma once

#include <string>
#include <string_view>

namespace pimbel::core {

// Keeps the characters that are alphabetic or numeric in the Unicode sense, each replaced by its full
// lower-case mapping; drops everything else ("Program Files (x86)" -> "programfilesx86").
std::string normalize_name(std::string_view name);

} // namespace pimbel::core
