// The main window in this process, its frame's dark-mode attribute recorded instead of set: the
// attribute and the background for each theme, and a change of Windows' app theme passed on.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "shell/main_window.h"
#include "shell/system_theme.h"
#include "shell/theme_rules.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

using shell::MainWindow;

// Each call to the set_frame_attribute hook is recorded as one FrameCall; the defaulted equality
// lets whole vectors of calls be compared in EXPECT_EQ.
struct FrameCall {
    unsigned attribute;
    BOOL value;
    bool operator==(const FrameCall&) const = default;
};

// Fetches the window class's background brush and reads its colour; a missing brush or a short
// GetObjectW read gives CLR_INVALID, which no RGB value can equal, so the check fails.
COLORREF class_background(HWND window) {
    LOGBRUSH brush{};
    const auto handle = reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
    if (handle == nullptr || GetObjectW(handle, sizeof(brush), &brush) != sizeof(brush)) {
        return CLR_INVALID;
    }
    return brush.lbColor;
}

// Converts the shell's page background for a theme into the COLORREF the class brush is expected
// to hold.
COLORREF colour_of(bool dark) {
    const shell::Rgb rgb = shell::page_background(dark);
    return RGB(rgb.red, rgb.green, rgb.blue);
}

class WindowThemeTest : public ::testing::Test {
protected:
    void SetUp() override { require_wine(); }

    // Only the theme and frame-attribute hooks are filled, so the test observes those two paths
    // alone.
    std::unique_ptr<MainWindow> open(bool dark) {
        auto window = MainWindow::create(shell::main_window_config,
                                         MainWindow::Hooks{
                                             .on_layout = {},
                                             .on_moved = {},
                                             .on_focus = {},
                                             .on_destroyed = {},
                                             .on_system_theme = [this] { ++theme_changes_; },
                                             .set_frame_attribute =
                                                 [this](HWND, unsigned attribute, BOOL value) {
                                                     calls_.push_back({attribute, value});
                                                 },
                                             .on_close = {},
                                         });
        // create may return null; the caller asserts on that.
        if (window) {
            window->set_dark(dark);
        }
        return window;
    }

    std::vector<FrameCall> calls_;
    int theme_changes_ = 0;
};

TEST_F(WindowThemeTest, FrameAttributeAndBackgroundFollowEachTheme) {
    // The attribute's number for this system (Wine reports a Windows 10 of 20H1 or later).
    const unsigned attribute = shell::immersive_dark_mode_attribute(shell::windows_build());
    // For example, build 19041 is at least 18985 and gives 20; an older build gives 19.
    EXPECT_EQ(attribute, shell::windows_build() >= 18985 ? 20u : 19u);
    for (const bool dark : {true, false}) {
        // The fixture outlives each iteration, so earlier windows' calls must not remain.
        calls_.clear();
        const auto window = open(dark);
        ASSERT_NE(window, nullptr);
        // Set before the window is ever shown.
        EXPECT_FALSE(IsWindowVisible(window->handle()));
        // Exactly one call is expected, so creating the window and applying the theme together set
        // the attribute once.
        EXPECT_EQ(calls_, (std::vector<FrameCall>{{attribute, dark ? TRUE : FALSE}})) << dark;
        EXPECT_EQ(class_background(window->handle()), colour_of(dark)) << dark;

        // Switching theme on a live window must update both the frame attribute and the class
        // brush.
        window->set_dark(!dark);
        EXPECT_EQ(calls_.back(), (FrameCall{attribute, dark ? FALSE : TRUE})) << dark;
        EXPECT_EQ(class_background(window->handle()), colour_of(!dark)) << dark;
    }
}

TEST_F(WindowThemeTest, OnlyAChangeOfTheColourSetIsPassedOn) {
    const auto window = open(false);
    ASSERT_NE(window, nullptr);
    // Other areas, including a name with extra text after ImmersiveColorSet, must not count as a
    // theme change.
    for (const wchar_t* area : {L"intl", L"Environment", L"ImmersiveColorSetX"}) {
        SendMessageW(window->handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
    }
    // A system-parameter change with no area string must not count either.
    SendMessageW(window->handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(theme_changes_, 0);
    SendMessageW(window->handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    EXPECT_EQ(theme_changes_, 1);
}

TEST_F(WindowThemeTest, ReadsWindowsAppThemeFromTheUsersPersonalizeKey) {
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    // A value of 0 means dark apps.
    set_dword(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", 0);
    EXPECT_TRUE(shell::read_system_dark());
    set_dword(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", 1);
    EXPECT_FALSE(shell::read_system_dark());
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"AppsUseLightTheme");
    // With the value gone, the theme is read as light.
    EXPECT_FALSE(shell::read_system_dark());
}

} // namespace
} // namespace pimbel::testing
