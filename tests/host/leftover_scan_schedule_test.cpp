#include "leftover/scan_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace pimbel::leftover {
namespace {

constexpr std::int64_t hour = 3600;
constexpr std::int64_t day = 24 * hour;
constexpr std::int64_t week = 7 * day;

// UTC seconds of a civil time, counted the plain way (independent of the code under test).
std::int64_t utc(int year, int month, int mday, int h = 0, int m = 0) {
    const auto leap = [](int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); };
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t days = 0;
    for (int y = 1970; y < year; ++y) {
        days += leap(y) ? 366 : 365;
    }
    for (int mo = 1; mo < month; ++mo) {
        days += lengths[mo - 1] + (mo == 2 && leap(year) ? 1 : 0);
    }
    days += mday - 1;
    return days * day + h * hour + m * 60;
}

// A wall-clock time in a zone `offset_hours` east of UTC.
std::int64_t wall_clock(int year, int month, int mday, int h, int m, int offset_hours) {
    return utc(year, month, mday, h, m) - offset_hours * hour;
}

TEST(ScanSchedule, PeriodsFromSettingsText) {
    EXPECT_EQ(scan_period_from_text("weekly"), ScanPeriod::weekly);
    EXPECT_EQ(scan_period_from_text("monthly"), ScanPeriod::monthly);
    EXPECT_EQ(scan_period_from_text("off"), ScanPeriod::off);
    EXPECT_EQ(scan_period_from_text("Weekly"), ScanPeriod::off);
    EXPECT_EQ(scan_period_from_text(""), ScanPeriod::off);
}

TEST(ScanSchedule, NextScanTimeAcrossMonthEnds) {
    struct Case {
        const char* name;
        ScanPeriod period;
        std::int64_t last;
        std::int64_t next;
    };
    const std::vector<Case> cases = {
        {"a week", ScanPeriod::weekly, utc(2026, 3, 3, 9), utc(2026, 3, 10, 9)},
        {"a week over a month end", ScanPeriod::weekly, utc(2026, 4, 28, 23, 59), utc(2026, 5, 5, 23, 59)},
        {"a week over a year end", ScanPeriod::weekly, utc(2026, 12, 29, 12), utc(2027, 1, 5, 12)},
        {"a month", ScanPeriod::monthly, utc(2026, 5, 15, 8, 30), utc(2026, 6, 15, 8, 30)},
        {"the 31st into February", ScanPeriod::monthly, utc(2026, 1, 31, 10), utc(2026, 2, 28, 10)},
        {"the 31st into a leap February", ScanPeriod::monthly, utc(2028, 1, 31, 10), utc(2028, 2, 29, 10)},
        {"the 31st into April", ScanPeriod::monthly, utc(2026, 3, 31, 22), utc(2026, 4, 30, 22)},
        {"February into March keeps the day", ScanPeriod::monthly, utc(2026, 2, 28, 1), utc(2026, 3, 28, 1)},
        {"December into January", ScanPeriod::monthly, utc(2026, 12, 31, 23, 59), utc(2027, 1, 31, 23, 59)},
        {"a century year is no leap year", ScanPeriod::monthly, utc(2100, 1, 30), utc(2100, 2, 28)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_scan_time(c.period, c.last), c.next) << c.name;
    }
}

TEST(ScanSchedule, DueChecks) {
    struct Case {
        const char* name;
        ScanPeriod period;
        std::optional<std::int64_t> last;
        std::int64_t now;
        ScheduleCheck expected;
    };
    const std::int64_t t = utc(2026, 6, 1, 12);
    const std::vector<Case> cases = {
        {"off never scans", ScanPeriod::off, std::nullopt, t, {}},
        {"off never scans, however old the last scan", ScanPeriod::off, t - 400 * day, t, {}},
        {"never scanned: due at once", ScanPeriod::weekly, std::nullopt, t, {true, std::nullopt}},
        {"a second before the week is over", ScanPeriod::weekly, t, t + week - 1, {false, std::nullopt}},
        {"the week is over", ScanPeriod::weekly, t, t + week, {true, std::nullopt}},
        {"a second before the month is over",
         ScanPeriod::monthly,
         t,
         utc(2026, 7, 1, 12) - 1,
         {false, std::nullopt}},
        {"the month is over", ScanPeriod::monthly, t, utc(2026, 7, 1, 12), {true, std::nullopt}},
        {"off for three weeks: one scan",
         ScanPeriod::weekly,
         t,
         t + 3 * week + 5 * hour,
         {true, std::nullopt}},
        {"off for three months: one scan", ScanPeriod::monthly, t, utc(2026, 9, 2), {true, std::nullopt}},
        {"clock set back a day", ScanPeriod::weekly, t, t - day, {false, t - day}},
        {"clock set back a year", ScanPeriod::monthly, t, t - 365 * day, {false, t - 365 * day}},
        {"the same second", ScanPeriod::weekly, t, t, {false, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_scan_schedule(c.period, c.last, c.now), c.expected) << c.name;
    }
}

// The product checks now and then (hourly here) and stores the time of each scan it runs, or the
// time the check asks to count from; `clock` maps the real time to what the computer's clock shows.
template <typename Clock>
std::vector<std::int64_t> simulate(ScanPeriod period, std::int64_t from, std::int64_t to, Clock clock,
                                   std::optional<std::int64_t> stored = std::nullopt) {
    std::vector<std::int64_t> scans; // real times
    for (std::int64_t real = from; real <= to; real += hour) {
        const std::int64_t shown = clock(real);
        const ScheduleCheck check = check_scan_schedule(period, stored, shown);
        if (check.restart_from) {
            stored = check.restart_from;
        }
        if (check.due) {
            scans.push_back(real);
            stored = shown;
        }
    }
    return scans;
}

TEST(ScanSchedule, ComputerOffForThreePeriodsScansOnceThenKeepsThePeriod) {
    const std::int64_t last = utc(2026, 2, 2, 9);
    // Switched on again three and a half weeks later; checks hourly from then on.
    const std::int64_t back = last + 3 * week + 4 * day;
    const auto scans = simulate(
        ScanPeriod::weekly, back, back + 2 * week + hour, [](std::int64_t real) { return real; }, last);
    ASSERT_EQ(scans.size(), 3u);
    EXPECT_EQ(scans[0], back);
    EXPECT_EQ(scans[1], back + week);
    EXPECT_EQ(scans[2], back + 2 * week);
}

TEST(ScanSchedule, DaylightSavingChangesNeitherSkipNorRepeat) {
    // Central Europe: summer time from 2026-03-29 01:00 UTC to 2026-10-25 01:00 UTC.
    const std::int64_t spring = utc(2026, 3, 29, 1);
    const std::int64_t autumn = utc(2026, 10, 25, 1);
    const auto offset = [&](std::int64_t t) { return t >= spring && t < autumn ? 2 : 1; };
    // A scan on Wednesday 09:00 winter time is due again the next Wednesday at 10:00 summer time:
    // exactly seven days later, not an hour early.
    const std::int64_t before = wall_clock(2026, 3, 25, 9, 0, 1);
    EXPECT_FALSE(check_scan_schedule(ScanPeriod::weekly, before, wall_clock(2026, 4, 1, 9, 59, 2)).due);
    EXPECT_TRUE(check_scan_schedule(ScanPeriod::weekly, before, wall_clock(2026, 4, 1, 10, 0, 2)).due);
    // In autumn the wall clock shows 02:30 twice; a scan at the first 02:30 is not repeated at the
    // second.
    const std::int64_t first = wall_clock(2026, 10, 25, 2, 30, 2);
    const std::int64_t second = wall_clock(2026, 10, 25, 2, 30, 1);
    EXPECT_FALSE(check_scan_schedule(ScanPeriod::weekly, first, second).due);
    EXPECT_FALSE(check_scan_schedule(ScanPeriod::monthly, first, second).due);

    // A year of hourly checks: every scan a week after the last one, 52 or 53 in all.
    const std::int64_t start = utc(2026, 1, 5, 6);
    const auto scans =
        simulate(ScanPeriod::weekly, start, start + 365 * day, [](std::int64_t real) { return real; });
    ASSERT_EQ(scans.size(), 53u);
    for (std::size_t i = 1; i < scans.size(); ++i) {
        EXPECT_EQ(scans[i] - scans[i - 1], week) << "scan " << i << " local offset " << offset(scans[i]);
    }
}

TEST(ScanSchedule, ClockSetBackOrForwardNeitherSkipsNorRepeats) {
    const std::int64_t start = utc(2026, 5, 4, 8);
    // Three days in, the clock is set back ten days; it is put right again a week later.
    const std::int64_t back_at = start + 3 * day;
    const std::int64_t right_at = back_at + week;
    const auto clock = [&](std::int64_t real) {
        return real >= back_at && real < right_at ? real - 10 * day : real;
    };
    const auto scans = simulate(ScanPeriod::weekly, start, start + 5 * week, clock);
    ASSERT_GE(scans.size(), 2u);
    EXPECT_EQ(scans[0], start);
    for (std::size_t i = 1; i < scans.size(); ++i) {
        const std::int64_t gap = scans[i] - scans[i - 1];
        // Never two scans within a few days of each other, never a gap much past two periods
        // (one period counted again from the moment the clock was set back).
        EXPECT_GE(gap, 4 * day) << "scan " << i;
        EXPECT_LE(gap, 2 * week) << "scan " << i;
    }
    // A clock set back a whole year still scans within a period of the change.
    const auto year_back = simulate(ScanPeriod::monthly, start, start + 70 * day, [&](std::int64_t real) {
        return real >= start + day ? real - 365 * day : real;
    });
    ASSERT_GE(year_back.size(), 2u);
    EXPECT_LE(year_back[1] - (start + day), 31 * day);
}

} // namespace
} // namespace pimbel::leftover
