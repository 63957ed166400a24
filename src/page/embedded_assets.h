// The page files built into the running executable as resources. Lookup by exact name; an unknown
// name answers none.
#pragma once

#include <optional>
#include <string_view>

namespace pimbel::page {

// The bytes stay valid for the life of the process (they are part of the loaded image).
std::optional<std::string_view> find_embedded_asset(std::string_view name);

} // namespace pimbel::page
