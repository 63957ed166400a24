// When the window reloads, recreates or gives up after failures of the page's web view.
#include <gtest/gtest.h>

#include <vector>

#include "shell/recovery_policy.h"

namespace pimbel::shell {
namespace {

// One failure report, its time in milliseconds, and the answer the policy must give to it.
struct Report {
    PageFailure failure;
    std::uint64_t at_ms;
    Recovery expected;
};

// A fresh RecoveryPolicy for each sequence, so no history carries over between sequences.
// work_running is passed unchanged with every report.
void play(const char* what, const std::vector<Report>& reports, bool work_running = false) {
    RecoveryPolicy policy;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(policy.on_failure(reports[i].failure, reports[i].at_ms, work_running), reports[i].expected)
            << what << ", report " << i;
    }
}

constexpr auto stuck = PageFailure::page_unresponsive;
constexpr auto page = PageFailure::page_exited;
constexpr auto browser = PageFailure::browser_exited;

// Unresponsive reports yield reload only once a spell has lasted 30000 ms from its first report.
// At 20000 ms it is still none.
TEST(RecoveryPolicy, ReloadsAnUnresponsivePageOnlyAfterThirtySecondsInARow) {
    play("20 s of reports every 5 s", {{stuck, 0, Recovery::none},
                                       {stuck, 5000, Recovery::none},
                                       {stuck, 10000, Recovery::none},
                                       {stuck, 15000, Recovery::none},
                                       {stuck, 20000, Recovery::none}});
    // After the reload at 30000 the next report at 35000 starts a new spell. The second reload
    // therefore comes at 35000 + 30000 = 65000, and 64999 is still too early.
    play("35 s of reports every 5 s, then another 30 s", {{stuck, 0, Recovery::none},
                                                          {stuck, 5000, Recovery::none},
                                                          {stuck, 10000, Recovery::none},
                                                          {stuck, 15000, Recovery::none},
                                                          {stuck, 20000, Recovery::none},
                                                          {stuck, 25000, Recovery::none},
                                                          {stuck, 30000, Recovery::reload},
                                                          {stuck, 35000, Recovery::none},
                                                          {stuck, 50000, Recovery::none},
                                                          {stuck, 64999, Recovery::none},
                                                          {stuck, 65000, Recovery::reload}});
    // A 15000 ms gap keeps the spell going. The 30000 ms gap from 15000 to 45000 starts a new one,
    // since otherwise 45000 would be 45 s after 0 and reload. The reload comes at 45000 + 30000 =
    // 75000.
    play("reports far apart are separate spells", {{stuck, 0, Recovery::none},
                                                   {stuck, 15000, Recovery::none},
                                                   {stuck, 45000, Recovery::none},
                                                   {stuck, 60000, Recovery::none},
                                                   {stuck, 75000, Recovery::reload}});
}

// on_page_alive ends the current spell. Without it, 35000 would be 35 s after 0 and reload; with
// it, the spell restarts at 35000 and reloads only at 65000.
TEST(RecoveryPolicy, APageThatSpeaksIsNoLongerUnresponsive) {
    RecoveryPolicy policy;
    EXPECT_EQ(policy.on_failure(stuck, 0, false), Recovery::none);
    EXPECT_EQ(policy.on_failure(stuck, 20000, false), Recovery::none);
    policy.on_page_alive();
    EXPECT_EQ(policy.on_failure(stuck, 35000, false), Recovery::none);
    EXPECT_EQ(policy.on_failure(stuck, 50000, false), Recovery::none);
    EXPECT_EQ(policy.on_failure(stuck, 64000, false), Recovery::none);
    EXPECT_EQ(policy.on_failure(stuck, 65000, false), Recovery::reload);
}

// Within a minute, a page crash draws reload and a browser crash draws recreate, until the fourth
// crash draws give_up.
TEST(RecoveryPolicy, GivesUpAfterTheFourthCrashWithinAMinuteButNeverForUnresponsiveReports) {
    play("page crashes", {{page, 0, Recovery::reload},
                          {page, 1000, Recovery::reload},
                          {page, 2000, Recovery::reload},
                          {page, 3000, Recovery::give_up}});
    play("browser crashes", {{browser, 0, Recovery::recreate},
                             {browser, 1000, Recovery::recreate},
                             {browser, 2000, Recovery::recreate},
                             {browser, 3000, Recovery::give_up}});
    // The report at 70000 comes 68 s after the crash at 2000. So 70000 to 73000 form a fresh row,
    // and its fourth crash at 73000 gives up.
    play("crashes more than a minute apart start a new row", {{page, 0, Recovery::reload},
                                                              {page, 1000, Recovery::reload},
                                                              {browser, 2000, Recovery::recreate},
                                                              {page, 70000, Recovery::reload},
                                                              {page, 71000, Recovery::reload},
                                                              {page, 72000, Recovery::reload},
                                                              {page, 73000, Recovery::give_up}});
    // Unresponsive reports add nothing to the crash count, so the three page crashes all reload.
    // The short unresponsive spells never reach 30 s, so they stay none.
    play("unresponsive reports between crashes count for nothing", {{page, 0, Recovery::reload},
                                                                    {stuck, 500, Recovery::none},
                                                                    {stuck, 1000, Recovery::none},
                                                                    {page, 2000, Recovery::reload},
                                                                    {stuck, 2500, Recovery::none},
                                                                    {page, 3000, Recovery::reload},
                                                                    {stuck, 3500, Recovery::none},
                                                                    {stuck, 4000, Recovery::none}});
    // Failures of other processes draw none and are not counted. The page crash at 4 ms, the fifth
    // report within a minute, still reloads.
    play("helper processes", {{PageFailure::other, 0, Recovery::none},
                              {PageFailure::other, 1, Recovery::none},
                              {PageFailure::other, 2, Recovery::none},
                              {PageFailure::other, 3, Recovery::none},
                              {page, 4, Recovery::reload}});
}

// With work_running true there is no limit: six crashes within 5 s keep reloading or recreating,
// and none gives up.
TEST(RecoveryPolicy, NeverGivesUpWhileAnUninstallOrACleaningRuns) {
    play("busy",
         {{page, 0, Recovery::reload},
          {browser, 1000, Recovery::recreate},
          {page, 2000, Recovery::reload},
          {page, 3000, Recovery::reload},
          {browser, 4000, Recovery::recreate},
          {page, 5000, Recovery::reload}},
         true);
}

} // namespace
} // namespace pimbel::shell
