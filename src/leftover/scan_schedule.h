// When the background leftover scan is due. Times are UTC seconds, so daylight-saving changes and
// time zones move nothing; a clock set back is handled by counting the period again from now.
// Pure; never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pimbel::leftover {

enum class ScanPeriod { off, weekly, monthly };

// The settings' text ("off", "weekly", "monthly"); anything else is off.
ScanPeriod scan_period_from_text(std::string_view text);

// The first moment at which a scan is due after one at `last`: seven days later, or the same time
// on the same day of the next month (the month's last day when it is shorter).
std::int64_t next_scan_time(ScanPeriod period, std::int64_t last);

struct ScheduleCheck {
    bool due = false;
    // A new time to store as the last scan without scanning: set when the clock stands before
    // the stored time, so that neither the next scan is skipped for long nor repeated.
    std::optional<std::int64_t> restart_from;

    bool operator==(const ScheduleCheck&) const = default;
};

// `last` is the stored time of the last scan, none when there was none yet (a scan is due at once).
// However many periods have passed, one scan is due: the next one counts from when it ran.
ScheduleCheck check_scan_schedule(ScanPeriod period, std::optional<std::int64_t> last, std::int64_t now);

} // namespace pimbel::leftover
