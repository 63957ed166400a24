// Staying in the notification area: the window's × hides the window when the user chose so, the
// icon brings it back, scheduled leftover scans run while the program is resident (or at a start by
// autostart) and announce what they found, and work that ends while the window is hidden is
// announced too. A scheduled scan only reads: it never deletes anything.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/json.h"
#include "shell/answer_pump.h"
#include "shell/notify_area.h"
#include "shell/tray_icon.h"
#include "shell/tray_texts.h"

namespace pimbel::shell {

// Notices to the page: the result of a scheduled scan, and the request to scan now.
inline constexpr char leftovers_notice[] = "leftovers";
inline constexpr char scan_notice[] = "scanLeftovers";

class Resident {
public:
    struct Parts {
        NotifyArea* area = nullptr;
        std::function<bool()> window_visible;
        std::function<void()> show_window;
        std::function<void()> hide_window;
        // Ends the program as the window's × does when the setting is off.
        std::function<void()> quit;
        // One JSON message to the page now shown.
        std::function<void(std::string message)> post_to_page;
        // Starts `scan_all_leftovers` in the background; `done` receives its answer message, on any
        // thread.
        std::function<void(std::function<void(std::string answer)> done)> start_scan;
        // UTC seconds; the system clock when not set.
        std::function<std::int64_t()> clock;
        unsigned check_period_ms = 15 * 60 * 1000;
    };

    // Call on the UI thread. None when a window cannot be created (GetLastError says why).
    static std::unique_ptr<Resident> create(Parts parts);
    Resident(const Resident&) = delete;
    Resident& operator=(const Resident&) = delete;

    // The window's × or Alt+F4: true when the window was hidden instead of closed.
    bool close_requested();

    // The start of the program: with autostart on, a scan that is due runs now.
    void start_up(bool autostart);

    // Runs a scheduled scan when one is due and the program is resident (its window hidden).
    void check_schedule();

    // A respond function for an uninstall or a cleaning: its end is announced when the window is
    // hidden by then. Safe to call from any thread.
    std::function<void(std::string answer)> work_poster(WorkKind kind) const;

    TrayIcon& tray() { return *tray_; }
    bool scanning() const { return scanning_; }

private:
    explicit Resident(Parts parts);
    void run_due_scan();
    void open_window();
    void scan_finished(const std::string& answer);
    void work_finished(WorkKind kind, const std::string& answer);
    std::int64_t now() const;

    Parts parts_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<AnswerPump> pump_;
    bool scanning_ = false;
    std::int64_t scan_started_ = 0;
    // The groups of the last scheduled scan that found something, shown when its notification is
    // clicked.
    core::Json found_;
};

} // namespace pimbel::shell
