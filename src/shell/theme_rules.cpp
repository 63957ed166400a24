/*
 * Turns the theme setting, Windows' app theme value and the build number into plain values and
 * markup for the window and the page, touching no system state.
 */
#include "shell/theme_rules.h"

namespace pimbel::shell {

ThemeChoice theme_choice(std::string_view text) {
    if (text == "dark") {
        return ThemeChoice::dark;
    }
    if (text == "system") {
        return ThemeChoice::system;
    }
    return ThemeChoice::light;
}

bool system_prefers_dark(const std::optional<core::RegistryValue>& apps_use_light_theme) {
    if (!apps_use_light_theme || apps_use_light_theme->type != core::reg_dword ||
        apps_use_light_theme->data.size() < 4) {
        return false;
    }
    const auto& d = apps_use_light_theme->data;
    // A DWORD is 0 only when all four of its bytes are: 00 00 00 00 gives dark, 01 00 00 00 gives
    // light, and bytes past the fourth are ignored.
    return (d[0] | d[1] | d[2] | d[3]) == 0;
}

unsigned immersive_dark_mode_attribute(std::uint32_t windows_build) {
    return windows_build >= 18985 ? 20 : 19;
}

Rgb page_background(bool dark) {
    return dark ? Rgb{0x16, 0x1a, 0x21} : Rgb{0xff, 0xff, 0xff};
}

std::string themed_start_page(std::string_view html, const ThemeState& theme) {
    constexpr std::string_view root = "<html";
    const std::size_t at = html.find(root);
    // For "<html lang=\"zh\">" the root is found at 0, after is 5 and html[5] is a space, so both
    // attributes go in right after "<html"; only the first "<html" in the text is tested.
    const std::size_t after = at == std::string_view::npos ? at : at + root.size();
    // "<html>" or "<html " only: never inside a longer tag name.
    if (after == std::string_view::npos || after >= html.size() ||
        (html[after] != '>' && html[after] != ' ')) {
        return std::string(html);
    }
    std::string page(html.substr(0, after));
    page += theme.dark() ? " data-theme=\"dark\"" : " data-theme=\"light\"";
    page += theme.system_dark ? " data-system-theme=\"dark\"" : " data-system-theme=\"light\"";
    page += html.substr(after);
    return page;
}

std::string system_theme_notice(bool dark) {
    return dark ? R"({"notice":"systemTheme","dark":true})" : R"({"notice":"systemTheme","dark":false})";
}

} // namespace pimbel::shell
