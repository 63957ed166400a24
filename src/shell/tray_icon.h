// The program's icon in the notification area and the hidden window that receives its clicks, its
// menu's commands, the timer of the scheduled scans and a second start's request to show the
// window. Every notification-area call goes through the NotifyArea given at creation. Creation
// answers none when the system refuses the window (GetLastError says why).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/unique_handle.h"
#include "shell/notify_area.h"

namespace pimbel::shell {

inline constexpr wchar_t tray_window_class[] = L"PimbelClean.Tray";

// The message a second start sends to the resident copy's tray window.
UINT resident_show_message();

class TrayIcon {
public:
    enum class Command : UINT { open = 1, scan = 2, quit = 3 };
    // What the last notification was about, so a click on it leads to the right place.
    enum class Notice { none, leftovers, work };

    struct Hooks {
        // A click on the icon, "打开澄岚" or a second start.
        std::function<void()> on_open;
        std::function<void()> on_scan;
        std::function<void()> on_quit;
        std::function<void(Notice)> on_notice_clicked;
        // The timer, a change of the system clock or a resume from sleep.
        std::function<void()> on_schedule_check;
    };

    static std::unique_ptr<TrayIcon> create(NotifyArea& area, Hooks hooks);
    // Removes the icon.
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    HWND handle() const { return window_.get(); }

    // Adds the icon unless it is there; false when the notification area refused it.
    bool add();
    void remove();
    bool shown() const { return shown_; }

    // Shows a notification from the icon, adding the icon first when needed.
    bool notify(const std::string& text, Notice about);

    // Asks for a schedule check every `period_ms` from now on.
    void start_schedule_timer(unsigned period_ms);

    // The icon's menu: "打开澄岚", "扫描残留", a separator, "退出".
    static platform::unique_hmenu build_menu();

private:
    TrayIcon(NotifyArea& area, Hooks hooks);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    NOTIFYICONDATAW icon_data() const;
    void run(UINT command);
    void show_menu(POINT at);

    NotifyArea& area_;
    Hooks hooks_;
    bool shown_ = false;
    Notice last_notice_ = Notice::none;
    UINT taskbar_created_ = 0;
    platform::unique_hicon icon_;
    platform::unique_hwnd window_;
};

} // namespace pimbel::shell
