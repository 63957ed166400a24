// The application's one top-level window: no system title bar or border, but the system's resize
// borders, snapping, minimise and maximise, drop shadow and per-monitor DPI scaling. Creation
// answers none when the system refuses the window (GetLastError says why).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/gdi.h"
#include "platform/unique_handle.h"
#include "shell/window_config.h"
#include "shell/window_geometry.h"

namespace pimbel::shell {

class MainWindow {
public:
    struct Hooks {
        // The area the page fills changed (in client coordinates); not called while minimised.
        std::function<void(PixelRect content)> on_layout;
        std::function<void()> on_moved;
        std::function<void()> on_focus;
        // The window is being destroyed; the page and everything on it must go now.
        std::function<void()> on_destroyed;
        // Windows' app theme may have changed (WM_SETTINGCHANGE for "ImmersiveColorSet").
        std::function<void()> on_system_theme;
        // Sets a desktop window manager attribute of the frame; DwmSetWindowAttribute when not set.
        std::function<void(HWND window, unsigned attribute, BOOL value)> set_frame_attribute;
        // The × or Alt+F4: answers true when it kept the program running (the window hidden);
        // otherwise the window closes.
        std::function<bool()> on_close;
    };

    // Sized for its monitor's DPI and centred on the monitor's work area, not yet shown.
    static std::unique_ptr<MainWindow> create(const WindowConfig& config, Hooks hooks);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND handle() const { return window_.get(); }

    // The client area less the strip kept free for the resize borders while the window is restored
    // (the page would otherwise cover them and take their mouse input).
    PixelRect content_rect() const;

    void show();
    // Out of sight and off the taskbar; the program goes on.
    void hide();
    // Shown again as it was (restored when minimised) and brought to the front.
    void restore();
    bool visible() const;
    // Ends the window now, as the × does when nothing keeps the program running.
    void destroy();

    // The frame's dark mode and the colour the window paints where the page has not (yet); set it
    // before the window is first shown, so that a dark start never flashes white.
    void set_dark(bool dark);

    // The page's window operations.
    void minimize();
    void toggle_maximize();
    void close();
    // Hands the mouse press now in progress to the system's move loop, as if it began on a title bar.
    void start_dragging();

private:
    MainWindow(const WindowConfig& config, Hooks hooks);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void update_icons(unsigned dpi);
    int resize_border() const;

    WindowConfig config_;
    Hooks hooks_;
    // The icons outlive the window that shows them.
    platform::unique_hicon big_icon_;
    platform::unique_hicon small_icon_;
    platform::unique_gdi_object background_;
    platform::unique_hwnd window_;
};

} // namespace pimbel::shell
