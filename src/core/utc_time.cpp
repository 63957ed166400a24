/*
 * Clamps a negative count to 0, floors the time to whole days for the calendar date and keeps the
 * remainder as hours, minutes and seconds, then prints all six fields with snprintf.
 */
#include "core/utc_time.h"

#include <chrono>
#include <cstdio>

namespace pimbel::core {

std::string format_utc_stamp(std::int64_t seconds_since_epoch) {
    using namespace std::chrono;
    const sys_seconds time{seconds{seconds_since_epoch < 0 ? 0 : seconds_since_epoch}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    // For 90061 seconds the day is 1970-01-02, and the remainder 3661 gives 01:01:01.
    const hh_mm_ss clock{time - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return text;
}

std::int64_t utc_seconds_now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace pimbel::core
