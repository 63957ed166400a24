// Conversions between our UTF-8 texts and the UTF-16 of the W functions. Never fail: unpaired
// surrogates and invalid UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::platform {

std::wstring to_wide(std::string_view text);
std::string from_wide(std::wstring_view text);

} // namespace pimbel::platform
