// Command bodies for elevation, autostart, disk information, shell opening and the diagnostics
// report. Each answers its JSON value or throws core::CommandError with the user's text; the queries
// (is_elevated, get_autostart, disk_info) never fail.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "system/launcher.h"

namespace pimbel::system {

inline constexpr const wchar_t* autostart_run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* autostart_value_name = L"PimbelClean";

bool running_elevated();

core::Json is_elevated();
// On success the process ends 400 ms later, once the answer has had time to reach the page.
core::Json restart_as_admin(Launcher& launcher);

core::Json get_autostart();
core::Json set_autostart(bool enabled);

core::Json disk_info(const std::optional<std::string>& drive);

core::Json open_in_explorer(const std::string& path, Launcher& launcher);
core::Json reveal_in_explorer(const std::string& path, Launcher& launcher);
// Starts Explorer on the folder holding the path with the item selected; throws the system's text
// when Explorer cannot start. The caller checks the path first.
void select_in_explorer(const std::string& path, Launcher& launcher);
core::Json open_url(const std::string& url, Launcher& launcher);

// Writes the report into the temporary folder and answers its full path.
core::Json export_diagnostics();

core::Json app_version();

} // namespace pimbel::system
