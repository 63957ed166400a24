// The application's fixed identity values, shared by the commands and the reports that print them.
#pragma once

#include <string_view>

namespace pimbel::core {

inline constexpr std::string_view product_name = "澄岚";
inline constexpr std::string_view latin_name = "PimbelClean";
inline constexpr std::string_view app_version = "2.0.0";

} // namespace pimbel::core
