// UTC time stamps in the one text form that records, reports and file names share
// ("2025-03-07T09:05:02Z"). Formatting never fails: a time before 1970 is written as the epoch.
#pragma once

#include <cstdint>
#include <string>

namespace pimbel::core {

std::string format_utc_stamp(std::int64_t seconds_since_epoch);

// The system clock, whole seconds.
std::int64_t utc_seconds_now();

} // namespace pimbel::core
