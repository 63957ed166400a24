// Where the configuration folder and its two files live, as a rule on the APPDATA value.
#pragma once

#include <optional>
#include <string>

namespace pimbel::store {

inline constexpr const char* config_folder_name = "PimbelUninstaller";

// "<APPDATA>\PimbelUninstaller"; the relative "PimbelUninstaller" when APPDATA is unset or empty.
std::string config_folder_path(const std::optional<std::string>& appdata);

} // namespace pimbel::store
