/*
 * Decides when the periodic scan is due, from the stored time of the last one. A weekly period
 * adds seven days of seconds. A monthly period splits the time into a day count and a time of day,
 * moves the calendar date to the next month with the day clamped, and joins the two again. A clock
 * that stands before the stored time gives a restart point instead of a scan.
 */
#include "leftover/scan_schedule.h"

namespace pimbel::leftover {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t days_per_week = 7;

struct CivilDate {
    std::int64_t year;
    unsigned month; // 1..12
    unsigned day;   // 1..31
};

// Days since 1970-01-01 in the proleptic Gregorian calendar, and back (H. Hinnant's algorithms).
std::int64_t days_from_civil(CivilDate date) {
    // The year is counted from March so that the leap day falls last; for example, 2024-02-29
    // becomes day 365 of the March-based year 2023.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned mp = date.month > 2 ? date.month - 3 : date.month + 9;
    const unsigned doy = (153 * mp + 2) / 5 + date.day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool leap_year(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

unsigned days_in_month(std::int64_t year, unsigned month) {
    constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : lengths[month - 1];
}

// Floor division, so times before 1970 split into a day and a time of day like later ones.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // Division truncates toward zero, so the quotient is stepped down when it overshoots: -1 /
    // 86400 gives 0, and 0 > -1, so the day is -1 and one_month_later gets a time of day of 86399.
    return quotient * divisor > value ? quotient - 1 : quotient;
}

std::int64_t one_month_later(std::int64_t time) {
    const std::int64_t days = floor_div(time, seconds_per_day);
    const std::int64_t time_of_day = time - days * seconds_per_day;
    CivilDate date = civil_from_days(days);
    const unsigned wanted_day = date.day;
    if (date.month == 12) {
        date = {date.year + 1, 1, 1};
    } else {
        date = {date.year, date.month + 1, 1};
    }
    const unsigned last_day = days_in_month(date.year, date.month);
    // The day comes from the original date and is clamped to the new month, so January 31 gives
    // February 28, or 29 in a leap year, at the same time of day.
    date.day = wanted_day < last_day ? wanted_day : last_day;
    return days_from_civil(date) * seconds_per_day + time_of_day;
}

} // namespace

ScanPeriod scan_period_from_text(std::string_view text) {
    if (text == "weekly") {
        return ScanPeriod::weekly;
    }
    if (text == "monthly") {
        return ScanPeriod::monthly;
    }
    // Unknown text, including an empty string, falls back to off.
    return ScanPeriod::off;
}

std::int64_t next_scan_time(ScanPeriod period, std::int64_t last) {
    switch (period) {
    case ScanPeriod::weekly:
        return last + days_per_week * seconds_per_day;
    case ScanPeriod::monthly:
        return one_month_later(last);
    case ScanPeriod::off:
        break;
    }
    // With the period off, nothing is added and the stored time comes back unchanged.
    return last;
}

ScheduleCheck check_scan_schedule(ScanPeriod period, std::optional<std::int64_t> last, std::int64_t now) {
    if (period == ScanPeriod::off) {
        return {};
    }
    if (!last) {
        // A first scan is due at once, and there is no stored time to restart.
        return {.due = true, .restart_from = std::nullopt};
    }
    if (now < *last) {
        // The clock was set back past the last scan: waiting for the stored time to come round
        // again could skip scans for as long as the clock moved; a scan now would repeat one.
        return {.due = false, .restart_from = now};
    }
    // Only one scan is due however many periods were missed; for example, a weekly period with
    // last = 0 is due from now = 604800 on.
    return {.due = now >= next_scan_time(period, *last), .restart_from = std::nullopt};
}

} // namespace pimbel::leftover
