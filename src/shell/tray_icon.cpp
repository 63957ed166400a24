/*
 * Keeps the program's notification-area icon on a hidden tool window whose procedure finds its
 * TrayIcon through the window's user data, set while the window is created. Clicks, menu choices,
 * the second start's registered message, the timer, clock changes and resumes all arrive as
 * messages and end in the Hooks. Each notification-area call starts from icon_data(), and shown_
 * tracks whether the taskbar holds the icon. Destroying the TrayIcon removes the icon.
 */
#include "shell/tray_icon.h"

#include <windowsx.h>

#include <algorithm>
#include <string_view>

#include "platform/wide.h"
#include "shell/tray_texts.h"

namespace pimbel::shell {

namespace {

// The icon's id within this window; together with the window handle it names the icon in every
// NIM_ call.
constexpr UINT icon_id = 1;
constexpr UINT callback_message = WM_APP + 1;
constexpr UINT_PTR schedule_timer = 1;
constexpr int app_icon_resource = 1;

HINSTANCE instance() {
    return GetModuleHandleW(nullptr);
}

// Copies as much as fits, never ending on half of a surrogate pair.
template <std::size_t N> void copy_text(wchar_t (&target)[N], std::string_view text) {
    const std::wstring wide = platform::to_wide(text);
    std::size_t length = std::min(wide.size(), N - 1);
    // szTip holds 128 wchar_t, so at most 127 units fit before the terminator; if the 127th is the
    // high half of a pair whose low half is cut off, only 126 are copied.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) {
        --length;
    }
    std::copy_n(wide.data(), length, target);
    target[length] = L'\0';
}

} // namespace

UINT resident_show_message() {
    // Registered once per process and kept; every process registering the same name gets the same
    // number, which is how a second start reaches this copy.
    static const UINT message = RegisterWindowMessageW(L"PimbelClean.ShowResident");
    return message;
}

TrayIcon::TrayIcon(NotifyArea& area, Hooks hooks) : area_(area), hooks_(std::move(hooks)) {}

std::unique_ptr<TrayIcon> TrayIcon::create(NotifyArea& area, Hooks hooks) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &TrayIcon::procedure;
    window_class.hInstance = instance();
    window_class.lpszClassName = tray_window_class;
    // A class already registered in this process is reused, so a later TrayIcon can still be made.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    std::unique_ptr<TrayIcon> self(new TrayIcon(area, std::move(hooks)));
    // A hidden top-level window, not a message-only one: those miss the broadcasts (a restarted
    // taskbar, a changed clock) that the icon and the schedule need.
    HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW, tray_window_class, platform::to_wide(tray_tooltip).c_str(),
                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance(), self.get());
    // On failure self is destroyed here; its destructor's remove() does nothing because the icon
    // was never added.
    if (window == nullptr) {
        return nullptr;
    }
    self->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    // An elevated copy still hears the taskbar and a second start of the user's own rights.
    ChangeWindowMessageFilterEx(window, self->taskbar_created_, MSGFLT_ALLOW, nullptr);
    ChangeWindowMessageFilterEx(window, resident_show_message(), MSGFLT_ALLOW, nullptr);
    self->icon_.reset(
        static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(app_icon_resource), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
    return self;
}

TrayIcon::~TrayIcon() {
    remove();
}

// Only the size, window and id are set: each NIM_ call adds just the fields its flags name.
NOTIFYICONDATAW TrayIcon::icon_data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_.get();
    data.uID = icon_id;
    return data;
}

bool TrayIcon::add() {
    if (shown_) {
        return true;
    }
    NOTIFYICONDATAW data = icon_data();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = callback_message;
    data.hIcon = icon_.get();
    copy_text(data.szTip, tray_tooltip);
    if (!area_.call(NIM_ADD, data)) {
        return false;
    }
    shown_ = true;
    // Version 4 reports clicks as NIN_SELECT and the menu key and right click as WM_CONTEXTMENU.
    NOTIFYICONDATAW version = icon_data();
    version.uVersion = NOTIFYICON_VERSION_4;
    area_.call(NIM_SETVERSION, version);
    return true;
}

void TrayIcon::remove() {
    if (!shown_) {
        return;
    }
    area_.call(NIM_DELETE, icon_data());
    shown_ = false;
    // Cleared with the icon, so on_notice_clicked sees none until notify succeeds again.
    last_notice_ = Notice::none;
}

bool TrayIcon::notify(const std::string& text, Notice about) {
    // A notification needs the icon, so a hidden icon is added first and stays after the
    // notification.
    if (!add()) {
        return false;
    }
    NOTIFYICONDATAW data = icon_data();
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO | NIIF_RESPECT_QUIET_TIME;
    copy_text(data.szInfoTitle, tray_tooltip);
    copy_text(data.szInfo, text);
    if (!area_.call(NIM_MODIFY, data)) {
        return false;
    }
    // Recorded only after the area accepted the notification, so a refused one keeps the earlier
    // subject for clicks.
    last_notice_ = about;
    return true;
}

void TrayIcon::start_schedule_timer(unsigned period_ms) {
    // SetTimer with the same window and id replaces the running timer, so a second call changes
    // the period.
    SetTimer(window_.get(), schedule_timer, period_ms, nullptr);
}

platform::unique_hmenu TrayIcon::build_menu() {
    platform::unique_hmenu menu(CreatePopupMenu());
    if (!menu) {
        return menu;
    }
    AppendMenuW(menu.get(), MF_STRING, static_cast<UINT_PTR>(Command::open),
                platform::to_wide(tray_open_text).c_str());
    AppendMenuW(menu.get(), MF_STRING, static_cast<UINT_PTR>(Command::scan),
                platform::to_wide(tray_scan_text).c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, static_cast<UINT_PTR>(Command::quit),
                platform::to_wide(tray_quit_text).c_str());
    SetMenuDefaultItem(menu.get(), static_cast<UINT>(Command::open), FALSE);
    return menu;
}

void TrayIcon::show_menu(POINT at) {
    const platform::unique_hmenu menu = build_menu();
    if (!menu) {
        return;
    }
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window_.get());
    // TPM_RETURNCMD returns the chosen id, or 0 when the menu was dismissed; TPM_NONOTIFY keeps
    // the choice from also arriving as WM_COMMAND.
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
        menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, window_.get(), nullptr));
    // The posted empty message lets the menu close properly the next time it is opened from the
    // icon.
    PostMessageW(window_.get(), WM_NULL, 0, 0);
    run(chosen);
}

void TrayIcon::run(UINT command) {
    const auto call = [](const std::function<void()>& hook) {
        if (hook) {
            hook();
        }
    };
    switch (static_cast<Command>(command)) {
    case Command::open:
        call(hooks_.on_open);
        break;
    case Command::scan:
        call(hooks_.on_scan);
        break;
    case Command::quit:
        call(hooks_.on_quit);
        break;
    }
}

LRESULT CALLBACK TrayIcon::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        // lpCreateParams carries the self pointer given to CreateWindowExW; storing it in the user
        // data ties the window to its object.
        auto* self = static_cast<TrayIcon*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->window_.reset(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        // The window is going away: the user data is cleared and window_ gives up the handle the
        // system is already destroying.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_.release();
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Exceptions from a hook must not leave a window procedure that the system called; one that
    // escapes gets the default answer.
    try {
        return self->handle_message(message, wparam, lparam);
    } catch (...) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT TrayIcon::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == callback_message) {
        // With version 4 the low word of lparam is the event and wparam holds the anchor point's x
        // and y.
        switch (LOWORD(lparam)) {
        case NIN_SELECT:
        case NIN_KEYSELECT:
        case WM_LBUTTONDBLCLK:
            run(static_cast<UINT>(Command::open));
            break;
        case WM_CONTEXTMENU:
            show_menu({GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
            break;
        case NIN_BALLOONUSERCLICK:
            if (hooks_.on_notice_clicked) {
                hooks_.on_notice_clicked(last_notice_);
            }
            break;
        default:
            break;
        }
        return 0;
    }
    if (message == resident_show_message()) {
        run(static_cast<UINT>(Command::open));
        return 0;
    }
    // RegisterWindowMessageW answers 0 on failure, and 0 is WM_NULL, which show_menu posts; the
    // second test keeps that from re-adding the icon.
    if (message == taskbar_created_ && taskbar_created_ != 0) {
        // A restarted taskbar has forgotten every icon.
        if (shown_) {
            shown_ = false;
            add();
        }
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        run(LOWORD(wparam));
        return 0;
    case WM_TIMER:
        if (wparam == schedule_timer && hooks_.on_schedule_check) {
            hooks_.on_schedule_check();
        }
        return 0;
    case WM_TIMECHANGE:
        if (hooks_.on_schedule_check) {
            hooks_.on_schedule_check();
        }
        return 0;
    case WM_POWERBROADCAST:
        if (wparam == PBT_APMRESUMEAUTOMATIC && hooks_.on_schedule_check) {
            hooks_.on_schedule_check();
        }
        return TRUE;
    default:
        return DefWindowProcW(window_.get(), message, wparam, lparam);
    }
}

} // namespace pimbel::shell
