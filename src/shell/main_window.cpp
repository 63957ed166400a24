#include "shell/main_window.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <string_view>

#include "platform/wide.h"
#include "shell/system_theme.h"
#include "shell/theme_rules.h"

namespace pimbel::shell {

namespace {

constexpr wchar_t class_name[] = L"PimbelClean.Main";
constexpr int app_icon_id = 1;

// Corners reach this far along both edges.
constexpr int resize_corner_logical = 16;

HINSTANCE instance() {
    return GetModuleHandleW(nullptr);
}

unsigned window_dpi(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return dpi != 0 ? dpi : default_dpi;
}

// How far a maximised window reaches past its monitor on each side: the frame it would have.
POINT maximised_overhang(unsigned dpi) {
    const int padding = GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
    return {GetSystemMetricsForDpi(SM_CXFRAME, dpi) + padding,
            GetSystemMetricsForDpi(SM_CYFRAME, dpi) + padding};
}

LRESULT hit_test_code(ResizeZone zone) {
    switch (zone) {
    case ResizeZone::left:
        return HTLEFT;
    case ResizeZone::right:
        return HTRIGHT;
    case ResizeZone::top:
        return HTTOP;
    case ResizeZone::bottom:
        return HTBOTTOM;
    case ResizeZone::top_left:
        return HTTOPLEFT;
    case ResizeZone::top_right:
        return HTTOPRIGHT;
    case ResizeZone::bottom_left:
        return HTBOTTOMLEFT;
    case ResizeZone::bottom_right:
        return HTBOTTOMRIGHT;
    case ResizeZone::none:
        break;
    }
    return HTCLIENT;
}

} // namespace

MainWindow::MainWindow(const WindowConfig& config, Hooks hooks) : config_(config), hooks_(std::move(hooks)) {}

MainWindow::~MainWindow() = default;

std::unique_ptr<MainWindow> MainWindow::create(const WindowConfig& config, Hooks hooks) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &MainWindow::procedure;
    window_class.hInstance = instance();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(instance(), MAKEINTRESOURCEW(app_icon_id));
    // The theme's own brush replaces it before the window is first shown (set_dark).
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = class_name;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }

    std::unique_ptr<MainWindow> self(new MainWindow(config, std::move(hooks)));
    // Created hidden where the system would place a new window, which picks the monitor; the real
    // size and place follow once that monitor's DPI is known.
    HWND window = CreateWindowExW(0, class_name, platform::to_wide(config.title).c_str(), WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                  nullptr, instance(), self.get());
    if (window == nullptr) {
        return nullptr;
    }

    const unsigned dpi = window_dpi(window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const PixelRect work{monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right,
                         monitor.rcWork.bottom};
    const PixelRect place = initial_window_rect(work, scale_to_dpi(config.initial_size, dpi),
                                                scale_to_dpi(config.minimum_size, dpi));
    // A one-pixel frame inside the client area is enough for the system to draw the shadow.
    const MARGINS shadow{1, 1, 1, 1};
    DwmExtendFrameIntoClientArea(window, &shadow);
    self->update_icons(dpi);
    // SWP_FRAMECHANGED makes the system ask WM_NCCALCSIZE again, which removes the frame.
    SetWindowPos(window, nullptr, place.left, place.top, place.width(), place.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return self;
}

PixelRect MainWindow::content_rect() const {
    RECT client{};
    GetClientRect(window_.get(), &client);
    const PixelRect rect{client.left, client.top, client.right, client.bottom};
    if (IsZoomed(window_.get())) {
        return rect;
    }
    return inset(rect, resize_border());
}

void MainWindow::show() {
    ShowWindow(window_.get(), SW_SHOWNORMAL);
    UpdateWindow(window_.get());
    SetForegroundWindow(window_.get());
}

void MainWindow::set_dark(bool dark) {
    HWND window = window_.get();
    const BOOL value = dark ? TRUE : FALSE;
    const unsigned attribute = immersive_dark_mode_attribute(windows_build());
    if (hooks_.set_frame_attribute) {
        hooks_.set_frame_attribute(window, attribute, value);
    } else {
        DwmSetWindowAttribute(window, attribute, &value, sizeof(value));
    }
    // Like the page's own background, so resizing and the first paint never flash another colour.
    const Rgb color = page_background(dark);
    platform::unique_gdi_object brush(CreateSolidBrush(RGB(color.red, color.green, color.blue)));
    if (brush) {
        SetClassLongPtrW(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush.get()));
        background_ = std::move(brush);
        InvalidateRect(window, nullptr, TRUE);
    }
}

void MainWindow::hide() {
    ShowWindow(window_.get(), SW_HIDE);
}

void MainWindow::restore() {
    HWND window = window_.get();
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

bool MainWindow::visible() const {
    return IsWindowVisible(window_.get()) != FALSE;
}

void MainWindow::destroy() {
    DestroyWindow(window_.get());
}

void MainWindow::minimize() {
    ShowWindow(window_.get(), SW_MINIMIZE);
}

void MainWindow::toggle_maximize() {
    ShowWindow(window_.get(), IsZoomed(window_.get()) ? SW_RESTORE : SW_MAXIMIZE);
}

// Posted, so the page's request is answered before the window starts going away.
void MainWindow::close() {
    PostMessageW(window_.get(), WM_CLOSE, 0, 0);
}

void MainWindow::start_dragging() {
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    // Posted rather than sent: the move loop runs until the button is released, and the page's
    // request is answered first.
    PostMessageW(window_.get(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
}

int MainWindow::resize_border() const {
    const int border = GetSystemMetricsForDpi(SM_CXSIZEFRAME, window_dpi(window_.get()));
    return border > 0 ? border : 1;
}

void MainWindow::update_icons(unsigned dpi) {
    // Loaded at the exact sizes this DPI wants, so the system never has to scale a blurry copy.
    auto load = [dpi](int metric_x, int metric_y) {
        return platform::unique_hicon(static_cast<HICON>(LoadImageW(
            instance(), MAKEINTRESOURCEW(app_icon_id), IMAGE_ICON, GetSystemMetricsForDpi(metric_x, dpi),
            GetSystemMetricsForDpi(metric_y, dpi), LR_DEFAULTCOLOR)));
    };
    platform::unique_hicon big = load(SM_CXICON, SM_CYICON);
    platform::unique_hicon small = load(SM_CXSMICON, SM_CYSMICON);
    if (big) {
        SendMessageW(window_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
        big_icon_ = std::move(big);
    }
    if (small) {
        SendMessageW(window_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
        small_icon_ = std::move(small);
    }
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->window_.reset(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_GETMINMAXINFO) {
        // Arrives before WM_NCCREATE too, so it needs nothing but the window.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        const LogicalSize logical =
            self != nullptr ? self->config_.minimum_size : main_window_config.minimum_size;
        const PixelSize minimum = scale_to_dpi(logical, window_dpi(window));
        limits->ptMinTrackSize = {minimum.width, minimum.height};
        return 0;
    }
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_.release();
        return DefWindowProcW(window, message, wparam, lparam);
    }
    try {
        return self->handle_message(message, wparam, lparam);
    } catch (...) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    HWND window = window_.get();
    switch (message) {
    case WM_NCCALCSIZE:
        if (wparam == TRUE && IsZoomed(window)) {
            // Keep a maximised window's content on its monitor.
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
            const POINT overhang = maximised_overhang(window_dpi(window));
            params->rgrc[0].left += overhang.x;
            params->rgrc[0].right -= overhang.x;
            params->rgrc[0].top += overhang.y;
            params->rgrc[0].bottom -= overhang.y;
        }
        // Otherwise the whole window is client area: no system title bar or border.
        return 0;
    case WM_NCACTIVATE:
        // -1 keeps the system from painting a frame we do not have when activation changes.
        return DefWindowProcW(window, message, wparam, -1);
    case WM_NCHITTEST: {
        if (IsZoomed(window)) {
            return HTCLIENT;
        }
        RECT bounds{};
        GetWindowRect(window, &bounds);
        const int x = GET_X_LPARAM(lparam) - bounds.left;
        const int y = GET_Y_LPARAM(lparam) - bounds.top;
        const PixelSize size{bounds.right - bounds.left, bounds.bottom - bounds.top};
        const int corner = scale_to_dpi(resize_corner_logical, window_dpi(window));
        return hit_test_code(resize_zone(x, y, size, resize_border(), corner));
    }
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        update_icons(HIWORD(wparam));
        return 0;
    }
    case WM_SIZE:
        if (wparam != SIZE_MINIMIZED && hooks_.on_layout) {
            hooks_.on_layout(content_rect());
        }
        return 0;
    case WM_MOVE:
        if (hooks_.on_moved) {
            hooks_.on_moved();
        }
        return 0;
    case WM_SETFOCUS:
        if (hooks_.on_focus) {
            hooks_.on_focus();
        }
        return 0;
    case WM_SETTINGCHANGE:
        if (lparam != 0 &&
            std::wstring_view(reinterpret_cast<const wchar_t*>(lparam)) == L"ImmersiveColorSet" &&
            hooks_.on_system_theme) {
            hooks_.on_system_theme();
        }
        return DefWindowProcW(window, message, wparam, lparam);
    case WM_CLOSE:
        if (hooks_.on_close && hooks_.on_close()) {
            return 0;
        }
        DestroyWindow(window);
        return 0;
    case WM_ENDSESSION:
        // The session ends: the program ends as when its window closes, also while hidden.
        if (wparam == TRUE) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        if (hooks_.on_destroyed) {
            hooks_.on_destroyed();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace pimbel::shell
