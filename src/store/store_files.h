// settings.json and history.json in the configuration folder, which every access creates. Loading
// never fails (defaults or an empty history); saving answers the system error code on failure and
// leaves the old file intact.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "store/history.h"
#include "store/settings.h"

namespace pimbel::store {

// The folder path as the environment gives it; the folder exists afterwards when it can be made.
std::string config_folder();

Settings load_settings();
// The same, for work in the background: it never makes the configuration folder.
Settings load_saved_settings();
platform::Result<void> save_settings_file(const Settings& settings);

std::vector<HistoryEntry> load_history();
platform::Result<void> save_history_file(const std::vector<HistoryEntry>& history);

// The text of a failed save: "写入失败：" and the system's description.
std::string write_failure_text(std::uint32_t code);

} // namespace pimbel::store
