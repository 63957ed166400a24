// When the last scheduled leftover scan ran: autoscan.json in the configuration folder, kept apart
// from settings.json, which the page rewrites whole. Reading never fails (none when the file is
// missing or unreadable) and never makes the folder; saving answers the system error code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace pimbel::store {

// The file's text and back: {"lastScan": <UTC seconds>}. Anything else reads as none.
std::optional<std::int64_t> parse_scan_record(std::string_view text);
std::string serialize_scan_record(std::int64_t last_scan);

std::optional<std::int64_t> load_last_auto_scan();
platform::Result<void> save_last_auto_scan(std::int64_t utc_seconds);

} // namespace pimbel::store
