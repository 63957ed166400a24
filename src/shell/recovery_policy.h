// What the window does when a process of the page's web view fails: reload the page, recreate the
// view, let it be, or give up. Pure over the failure, the time it was reported and whether work runs
// that must outlive the page; it never fails.
#pragma once

#include <cstdint>

namespace pimbel::shell {

enum class PageFailure { page_exited, page_unresponsive, browser_exited, other };

enum class Recovery { none, reload, recreate, give_up };

class RecoveryPolicy {
public:
    // How long the page must stay unresponsive before it is reloaded: the runtime reports a busy
    // page every few seconds, and a reload throws away whatever the user had open.
    static constexpr std::uint64_t unresponsive_reload_ms = 30000;
    // Reports further apart than this belong to separate spells of unresponsiveness.
    static constexpr std::uint64_t unresponsive_gap_ms = 25000;
    // Crashes in a row tried before giving up; crashes further apart than the window start a new row.
    static constexpr int crash_limit = 3;
    static constexpr std::uint64_t crash_window_ms = 60000;

    // `work_running`: an uninstall or a cleaning is under way, which no failure of the page may end.
    Recovery on_failure(PageFailure failure, std::uint64_t now_ms, bool work_running);

    // The page spoke: whatever made it unresponsive is over.
    void on_page_alive();

private:
    int crashes_in_row_ = 0;
    std::uint64_t last_crash_ms_ = 0;
    bool unresponsive_ = false;
    std::uint64_t unresponsive_since_ms_ = 0;
    std::uint64_t last_unresponsive_ms_ = 0;
};

} // namespace pimbel::shell
