// Base64 with the standard alphabet and '=' padding. Encoding cannot fail.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::core {

std::string base64_encode(std::string_view bytes);

} // namespace pimbel::core
