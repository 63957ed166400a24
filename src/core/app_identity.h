// The application's version, shared by the commands and the reports that print it.
#pragma once

#include <string_view>

namespace pimbel::core {

inline constexpr std::string_view app_version = "2.0.0";

} // namespace pimbel::core
