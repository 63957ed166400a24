// Removal of quotation marks around paths read from the registry and command lines.
#pragma once

#include <string_view>

namespace pimbel::core {

// Every U+0022 at either end removed; nothing else is touched.
std::string_view strip_quotes(std::string_view text);

// Trimmed, quotation marks stripped, trimmed again: a path as typed in the registry.
std::string_view unquote(std::string_view text);

} // namespace pimbel::core
