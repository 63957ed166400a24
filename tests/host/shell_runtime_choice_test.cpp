// Choosing the installed WebView2 runtime from its registrations.
#include <gtest/gtest.h>

#include <set>

#include "shell/runtime_choice.h"

namespace pimbel::shell {
namespace {

TEST(RuntimeChoice, ParsesFourPartVersions) {
    EXPECT_EQ(parse_runtime_version("120.0.2210.91"), (RuntimeVersion{120, 0, 2210, 91}));
    EXPECT_EQ(parse_runtime_version(" 1.2.3.4 "), (RuntimeVersion{1, 2, 3, 4}));
    for (const char* bad : {"", "0.0.0.0", "120.0.2210", "120.0.2210.91.1", "120..2210.91", "120.0.2210.91.",
                            "a.b.c.d", "120.0.2210.-1", "120.0.2210.4294967296", "120.0.2210.9x"}) {
        EXPECT_FALSE(parse_runtime_version(bad)) << bad;
    }
}

TEST(RuntimeChoice, BuildsTheLibraryPath) {
    const char* expected = "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91"
                           "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    for (const char* location : {"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application",
                                 "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\",
                                 " \"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\" "}) {
        EXPECT_EQ(runtime_library_path(location, "120.0.2210.91"), expected) << location;
    }
}

TEST(RuntimeChoice, PicksTheNewestRegistrationWhoseLibraryExists) {
    const std::set<std::string> present{
        runtime_library_path("C:\\machine", "119.0.2151.97"),
        runtime_library_path("C:\\user", "120.0.2210.91"),
        runtime_library_path("C:\\user", "119.0.2151.97"),
    };
    const auto exists = [&](const std::string& path) { return present.count(path) > 0; };
    struct Case {
        const char* what;
        std::vector<RuntimeRegistration> registrations;
        const char* chosen; // the version, or nullptr for none
        const char* location;
    };
    const Case cases[] = {
        {"newest wins",
         {{"119.0.2151.97", "C:\\machine"}, {"120.0.2210.91", "C:\\user"}},
         "120.0.2210.91",
         "C:\\user"},
        {"a newer registration without its library is passed over",
         {{"121.0.1.1", "C:\\machine"}, {"119.0.2151.97", "C:\\machine"}},
         "119.0.2151.97",
         "C:\\machine"},
        {"equal versions: the first one",
         {{"119.0.2151.97", "C:\\machine"}, {"119.0.2151.97", "C:\\user"}},
         "119.0.2151.97",
         "C:\\machine"},
        {"uninstalled, empty or broken entries are skipped",
         {{"0.0.0.0", "C:\\user"}, {"", "C:\\user"}, {"120.0.2210.91", ""}, {"garbage", "C:\\user"}},
         nullptr,
         nullptr},
        {"nothing registered", {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto choice = choose_runtime(c.registrations, exists);
        if (c.chosen == nullptr) {
            EXPECT_FALSE(choice) << c.what;
            continue;
        }
        ASSERT_TRUE(choice) << c.what;
        EXPECT_EQ(choice->version, c.chosen) << c.what;
        EXPECT_EQ(choice->library_path, runtime_library_path(c.location, c.chosen)) << c.what;
    }
}

} // namespace
} // namespace pimbel::shell
