/*
 * Checks how the saved theme setting and the Windows app theme combine into the shown theme, and
 * what is built from that. It covers the registry reading of the Windows setting, the frame
 * attribute chosen by build number, the start page's root attributes, the background colours and
 * the notice sent to the page.
 */
#include "shell/theme_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace pimbel::shell {
namespace {

// Packs a DWORD into four bytes, low byte first, as the registry stores REG_DWORD.
core::RegistryValue dword(std::uint32_t value) {
    return {core::reg_dword,
            {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

TEST(ThemeRules, ChoiceAndWindowsThemeGiveTheShownTheme) {
    struct Case {
        const char* setting;
        bool system_dark;
        bool dark;
    };
    // Only the exact lowercase names are recognised; "Dark" and the empty text fall back to light
    // whatever the system theme is.
    const Case cases[] = {
        {"light", true, false},   {"dark", false, true}, {"system", true, true},
        {"system", false, false}, {"Dark", true, false}, {"", true, false},
    };
    for (const Case& c : cases) {
        const ThemeState state{theme_choice(c.setting), c.system_dark};
        EXPECT_EQ(state.dark(), c.dark) << c.setting << " " << c.system_dark;
    }
}

TEST(ThemeRules, WindowsIsDarkOnlyWhenAppsUseLightThemeIsADwordZero) {
    // Dark only for a four-byte DWORD equal to zero. 0x100 is nonzero, a string "0" has the wrong
    // type, and two bytes are the wrong size.
    EXPECT_TRUE(system_prefers_dark(dword(0)));
    EXPECT_FALSE(system_prefers_dark(dword(1)));
    EXPECT_FALSE(system_prefers_dark(dword(0x100)));
    EXPECT_FALSE(system_prefers_dark(std::nullopt));
    EXPECT_FALSE(system_prefers_dark(core::RegistryValue{core::reg_sz, {'0', 0, 0, 0}}));
    EXPECT_FALSE(system_prefers_dark(core::RegistryValue{core::reg_dword, {0, 0}}));
}

TEST(ThemeRules, DarkFrameAttributeIsTwentyFrom20H1AndNineteenBefore) {
    // Build 18985 is the first to get 20; each lower build checked, down to 0, gets 19.
    EXPECT_EQ(immersive_dark_mode_attribute(22631), 20u);
    EXPECT_EQ(immersive_dark_mode_attribute(19041), 20u);
    EXPECT_EQ(immersive_dark_mode_attribute(18985), 20u);
    EXPECT_EQ(immersive_dark_mode_attribute(18984), 19u);
    EXPECT_EQ(immersive_dark_mode_attribute(17763), 19u);
    EXPECT_EQ(immersive_dark_mode_attribute(0), 19u);
}

TEST(ThemeRules, StartPageCarriesTheThemeOnItsRootElementOnly) {
    const ThemeState dark{ThemeChoice::system, true};
    // The attributes go straight after <html, before any existing attribute, carrying the chosen
    // and the system theme separately.
    EXPECT_EQ(
        themed_start_page("<!doctype html>\n<html lang=\"zh-CN\">\n<head>", dark),
        "<!doctype html>\n<html data-theme=\"dark\" data-system-theme=\"dark\" lang=\"zh-CN\">\n<head>");
    EXPECT_EQ(themed_start_page("<html><body>", ThemeState{ThemeChoice::dark, false}),
              "<html data-theme=\"dark\" data-system-theme=\"light\"><body>");
    // A default ThemeState shows light for both attributes.
    EXPECT_EQ(themed_start_page("<html><body>", ThemeState{}),
              "<html data-theme=\"light\" data-system-theme=\"light\"><body>");
    // No root element: the page as it is.
    for (const char* page : {"", "<htmlx>", "<p>html</p>", "<html"}) {
        // Without a real html start tag the page comes back unchanged: <htmlx>, text that mentions
        // html, and an unclosed <html all stay as they are.
        EXPECT_EQ(themed_start_page(page, dark), page);
    }
}

TEST(ThemeRules, BackgroundsAreThePagesWindowColours) {
    EXPECT_EQ(page_background(false), (Rgb{255, 255, 255}));
    EXPECT_EQ(page_background(true), (Rgb{0x16, 0x1a, 0x21}));
    EXPECT_EQ(system_theme_notice(true), R"({"notice":"systemTheme","dark":true})");
}

} // namespace
} // namespace pimbel::shell
