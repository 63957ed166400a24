// The window's theme as rules: the user's choice and Windows' app theme give light or dark; the
// dark frame's attribute number for a Windows build; the page's background colours; the page's
// start markup carrying the theme. Pure; never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/registry_value.h"

namespace pimbel::shell {

enum class ThemeChoice { light, dark, system };

// The settings' `theme` text; anything else is the default, light.
ThemeChoice theme_choice(std::string_view text);

// Windows' app theme from the value AppsUseLightTheme: dark only when it is a DWORD 0.
bool system_prefers_dark(const std::optional<core::RegistryValue>& apps_use_light_theme);

struct ThemeState {
    ThemeChoice choice = ThemeChoice::light;
    bool system_dark = false;

    bool dark() const {
        return choice == ThemeChoice::dark || (choice == ThemeChoice::system && system_dark);
    }
};

// DWMWA_USE_IMMERSIVE_DARK_MODE is 20 since Windows 10 build 18985 (20H1); builds before it know
// it as 19.
unsigned immersive_dark_mode_attribute(std::uint32_t windows_build);

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    bool operator==(const Rgb&) const = default;
};

// The page's window colour (--win) in each theme: what shows before the page has painted.
Rgb page_background(bool dark);

// The start page with the theme written on its root element (`data-theme`, `data-system-theme`),
// so its first paint is already in the right colours. A page without a root element is unchanged.
std::string themed_start_page(std::string_view html, const ThemeState& theme);

// What the page is told when Windows' app theme changes.
std::string system_theme_notice(bool dark);

} // namespace pimbel::shell
