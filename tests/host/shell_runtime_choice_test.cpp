// Choosing the installed WebView2 runtime from its registrations.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "shell/runtime_choice.h"

namespace pimbel::shell {
namespace {

// A version must be four dot-separated unsigned numbers that fit in 32 bits; surrounding spaces
// are trimmed. Refused are all-zero, three or five parts, an empty part, a trailing dot, letters,
// a sign, and 4294967296, one past the 32-bit range.
TEST(RuntimeChoice, ParsesFourPartVersions) {
    EXPECT_EQ(parse_runtime_version("120.0.2210.91"), (RuntimeVersion{120, 0, 2210, 91}));
    EXPECT_EQ(parse_runtime_version(" 1.2.3.4 "), (RuntimeVersion{1, 2, 3, 4}));
    for (const char* bad : {"", "0.0.0.0", "120.0.2210", "120.0.2210.91.1", "120..2210.91", "120.0.2210.91.",
                            "a.b.c.d", "120.0.2210.-1", "120.0.2210.4294967296", "120.0.2210.9x"}) {
        EXPECT_FALSE(parse_runtime_version(bad)) << bad;
    }
}

// A trailing backslash and surrounding spaces and quotes are stripped from the location, so each
// form yields location, version folder, then EBWebView\x64\EmbeddedBrowserWebView.dll.
TEST(RuntimeChoice, BuildsTheLibraryPath) {
    const char* expected = "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91"
                           "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    for (const char* location : {"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application",
                                 "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\",
                                 " \"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\" "}) {
        EXPECT_EQ(runtime_library_path(location, "120.0.2210.91"), expected) << location;
    }
}

// choose_runtime walks registrations in the given order. It returns the first whose version parses
// and whose library the exists callback reports, even when a later one is newer.
TEST(RuntimeChoice, TakesTheFirstUsableRegistrationNotTheNewest) {
    const std::set<std::string> present{
        runtime_library_path("C:\\machine", "119.0.2151.97"),
        runtime_library_path("C:\\user", "120.0.2210.91"),
    };
    const auto exists = [&](const std::string& path) { return present.count(path) > 0; };
    struct Case {
        const char* what;
        std::vector<RuntimeRegistration> registrations;
        const char* chosen; // the version, or nullptr for none
        const char* location;
    };
    const Case cases[] = {
        {"the first one, although older",
         {{"119.0.2151.97", "C:\\machine"}, {"120.0.2210.91", "C:\\user"}},
         "119.0.2151.97",
         "C:\\machine"},
        {"a registration without its library is passed over",
         {{"121.0.1.1", "C:\\machine"}, {"120.0.2210.91", "C:\\user"}},
         "120.0.2210.91",
         "C:\\user"},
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
        // The chosen library must equal the path built from the expected location and version.
        EXPECT_EQ(choice->library_path, runtime_library_path(c.location, c.chosen)) << c.what;
    }
}

// Every library exists here, so only the version decides; the minimum lies between these two
// versions.
TEST(RuntimeChoice, RequiresTheMinimumVersion) {
    const auto exists = [](const std::string&) { return true; };
    EXPECT_FALSE(choose_runtime({{"86.0.615.99", "C:\\old"}}, exists));
    EXPECT_TRUE(choose_runtime({{"86.0.616.0", "C:\\old"}}, exists));
}

// The machine as discovery sees it: registry texts, files with their version resources, the
// environment's folder override.
struct Machine {
    // Registry texts keyed by hive, key path and value name; numbers holds DWORD values under the
    // same key form.
    std::map<std::tuple<RegistryHive, std::string, std::string>, std::string> values;
    std::map<std::tuple<RegistryHive, std::string, std::string>, std::uint32_t> numbers;
    std::map<std::string, std::string> files; // path -> version resource ("" for none)
    // The environment's folder, handed to discovery as folder_override; a relative one resolves
    // against exe_folder.
    std::optional<std::string> override_folder;
    // The environment's channel preference; in these cases "1" reverses the channel order and "0"
    // keeps it.
    std::optional<std::string> preference;
    // When true, the cases expect discovery to skip per-user sources and the environment's
    // settings.
    bool elevated = false;
    std::set<std::string> writable_by_users; // libraries a standard user could have placed

    // The callbacks capture this, so the Machine must outlive the probe. Lookups are exact map
    // matches and a miss gives nullopt. is_protected holds for every path not listed in
    // writable_by_users.
    RuntimeProbe probe() const {
        return RuntimeProbe{
            .read_text = [this](RegistryHive hive, const std::string& key,
                                const std::string& value) -> std::optional<std::string> {
                const auto found = values.find({hive, key, value});
                return found == values.end() ? std::nullopt : std::optional(found->second);
            },
            .read_number = [this](RegistryHive hive, const std::string& key,
                                  const std::string& value) -> std::optional<std::uint32_t> {
                const auto found = numbers.find({hive, key, value});
                return found == numbers.end() ? std::nullopt : std::optional(found->second);
            },
            .folder_override = override_folder,
            .channel_preference_override = preference,
            .elevated = elevated,
            .is_protected = [this](const std::string& path) { return writable_by_users.count(path) == 0; },
            .exe_name = "PimbelClean.exe",
            .exe_folder = "C:\\Tools\\Pimbel",
            .file_exists = [this](const std::string& path) { return files.count(path) > 0; },
            .file_version = [this](const std::string& path) -> std::optional<std::string> {
                const auto found = files.find(path);
                // A library recorded with an empty version resource reads as having none, the same
                // answer as a missing file.
                return found == files.end() || found->second.empty() ? std::nullopt
                                                                     : std::optional(found->second);
            },
        };
    }
};

// Subkey names for the release channels, used under both EdgeUpdate\Clients and
// EdgeUpdate\ClientState.
constexpr char stable[] = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr char beta[] = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
constexpr char canary[] = "{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
// Policy keys read in both hives; the value name is either the executable's name or *.
constexpr char policy[] = "Software\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";
constexpr char preference_policy[] =
    "Software\\Policies\\Microsoft\\Edge\\WebView2\\ReleaseChannelPreference";
// Prefix for the 32-bit registry view of the machine's software key.
constexpr char wow[] = "SOFTWARE\\WOW6432Node\\";

std::string clients(const char* software, const char* channel) {
    return std::string(software) + "Microsoft\\EdgeUpdate\\Clients\\" + channel;
}
std::string client_state(const char* software, const char* channel) {
    return std::string(software) + "Microsoft\\EdgeUpdate\\ClientState\\" + channel;
}
std::string fixed_library(const std::string& folder) {
    return folder + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

// Writes pv as the version and location as the folder. It also records the library under
// location\version as present with no version resource.
void add_client(Machine& m, RegistryHive hive, const char* software, const char* channel,
                const std::string& version, const std::string& location) {
    m.values[{hive, clients(software, channel), "pv"}] = version;
    m.values[{hive, clients(software, channel), "location"}] = location;
    m.files[runtime_library_path(location, version)] = "";
}

// Each case builds a Machine and checks the version, the kind and, when given, the exact library
// path discovery returns.
TEST(RuntimeDiscovery, EverySourceInTheLoadersOrder) {
    using enum RegistryHive;
    struct Case {
        const char* what;
        Machine machine;
        const char* version; // nullptr: none found
        const char* library;
        RuntimeKind kind;
    };
    const std::string app = "C:\\EdgeWebView\\Application";
    // Builds a Machine and lets the lambda fill it, so each case stays one expression.
    const auto machine_with = [](auto&& add) {
        Machine m;
        add(m);
        return m;
    };
    // Machine-wide stable 120 and beta 121 in the 32-bit view, plus per-user stable 122 and canary
    // 123. Without a preference, machine-wide stable wins over all of them.
    const auto channels = [&](Machine& m) {
        add_client(m, machine, wow, stable, "120.0.1.2", app);
        add_client(m, machine, wow, beta, "121.0.1.0", "C:\\Beta");
        add_client(m, user, "Software\\", stable, "122.0.1.0", "C:\\UserStable");
        add_client(m, user, "Software\\", canary, "123.0.1.0", "C:\\Canary");
    };
    const Case cases[] = {
        {"stable, machine wide in the 32-bit location",
         machine_with([&](Machine& m) { add_client(m, machine, wow, stable, "120.0.1.2", app); }),
         "120.0.1.2", nullptr, RuntimeKind::evergreen},
        {"stable machine wide beats a newer beta and a newer per-user stable", machine_with(channels),
         "120.0.1.2", "C:\\EdgeWebView\\Application\\120.0.1.2\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
         RuntimeKind::evergreen},
        {"per-user stable beats a machine-wide beta", machine_with([&](Machine& m) {
             // Per-user stable 119 beats machine-wide beta 121, so the channel outranks both the
             // hive and the version.
             add_client(m, machine, wow, beta, "121.0.1.0", "C:\\Beta");
             add_client(m, user, "Software\\", stable, "119.0.1.0", "C:\\UserStable");
         }),
         "119.0.1.0", nullptr, RuntimeKind::evergreen},
        {"the preference from the environment reverses the channels", machine_with([&](Machine& m) {
             // With the order reversed, canary is searched first and its only registration,
             // per-user 123, wins.
             channels(m);
             m.preference = "1";
         }),
         "123.0.1.0", nullptr, RuntimeKind::evergreen},
        {"the environment's preference 0 keeps the order although policy says 1",
         machine_with([&](Machine& m) {
             // The environment's "0" is taken over the machine policy's 1, so machine stable 120
             // still wins.
             channels(m);
             m.preference = "0";
             m.numbers[{machine, preference_policy, "*"}] = 1;
         }),
         "120.0.1.2", nullptr, RuntimeKind::evergreen},
        {"the preference from policy, as a number", machine_with([&](Machine& m) {
             channels(m);
             // A policy DWORD under the executable's own value name reverses the order too.
             m.numbers[{machine, preference_policy, "PimbelClean.exe"}] = 1;
         }),
         "123.0.1.0", nullptr, RuntimeKind::evergreen},
        {"the preference from per-user policy, as a text", machine_with([&](Machine& m) {
             channels(m);
             // A per-user policy text "1" under * counts like the number.
             m.values[{user, preference_policy, "*"}] = "1";
         }),
         "123.0.1.0", nullptr, RuntimeKind::evergreen},
        {"the client state names the version folder when the location is missing",
         machine_with([&](Machine& m) {
             // With no location value, the ClientState EBWebView value names the version folder
             // itself, and the library under it is found.
             m.values[{machine, clients(wow, stable), "pv"}] = "122.0.5.6";
             m.values[{machine, client_state(wow, stable), "EBWebView"}] = app + "\\122.0.5.6";
             m.files[runtime_library_path(app, "122.0.5.6")] = "";
         }),
         "122.0.5.6", nullptr, RuntimeKind::evergreen},
        {"empty, garbage, huge and too old versions and missing folders are skipped",
         machine_with([&](Machine& m) {
             add_client(m, user, "Software\\", stable, "", app);
             add_client(m, user, "Software\\", beta, "garbage", app);
             add_client(m, machine, "SOFTWARE\\", stable, std::string(5000, '9'), app);
             add_client(m, machine, wow, canary, "85.0.564.70", app);
             m.values[{user, clients("Software\\", canary), "pv"}] = "130.0.0.1";
             m.values[{user, clients("Software\\", canary), "location"}] = "C:\\Nowhere";
         }),
         nullptr, nullptr, RuntimeKind::evergreen},
        {"the environment's folder, relative to the executable, versioned by its library",
         machine_with([&](Machine& m) {
             add_client(m, user, "Software\\", stable, "130.0.0.1", app);
             m.override_folder = "runtime\\";
             m.files[fixed_library("C:\\Tools\\Pimbel\\runtime")] = "119.0.2151.58";
         }),
         "119.0.2151.58", "C:\\Tools\\Pimbel\\runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
         RuntimeKind::fixed_version},
        {"policy folders, machine before user", machine_with([&](Machine& m) {
             // Neither library has a version resource; the version reported is the folder's last
             // name, 121.0.2.3. The machine policy under * is taken before the user policy under
             // the executable's name, and its quotes are stripped.
             m.values[{user, policy, "PimbelClean.exe"}] = "D:\\UserFixed\\120.0.2.3";
             m.values[{machine, policy, "*"}] = "\"D:\\Fixed\\121.0.2.3\"";
             m.files[fixed_library("D:\\UserFixed\\120.0.2.3")] = "";
             m.files[fixed_library("D:\\Fixed\\121.0.2.3")] = "";
         }),
         "121.0.2.3", "D:\\Fixed\\121.0.2.3\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
         RuntimeKind::fixed_version},
        {"a policy folder without the library, on the network or in the browser's own folder is skipped",
         machine_with([&](Machine& m) {
             // D:\Empty has no library, the machine * folder lies in Edge\Application, and the
             // user folder is a UNC share. All three are passed over, leaving the per-user stable
             // registration.
             m.values[{machine, policy, "PimbelClean.exe"}] = "D:\\Empty";
             m.values[{machine, policy, "*"}] = "C:\\Program Files\\Edge\\Application\\120.0.2.3";
             m.files[fixed_library("C:\\Program Files\\Edge\\Application\\120.0.2.3")] = "";
             m.values[{user, policy, "PimbelClean.exe"}] = "\\\\server\\share\\120.0.2.3";
             m.files[fixed_library("\\\\server\\share\\120.0.2.3")] = "";
             add_client(m, user, "Software\\", stable, "120.0.1.2", app);
         }),
         "120.0.1.2", nullptr, RuntimeKind::evergreen},
        {"elevated: only machine-wide registrations and policy, only protected libraries",
         machine_with([&](Machine& m) {
             // Elevated, discovery drops the environment's folder and preference, the per-user
             // policy and the per-user registrations. The machine stable library is marked
             // writable by users, so machine beta 121 is chosen.
             channels(m);
             m.elevated = true;
             m.override_folder = "runtime";
             m.files[fixed_library("C:\\Tools\\Pimbel\\runtime")] = "119.0.2151.58";
             m.preference = "1";
             m.values[{user, preference_policy, "*"}] = "1";
             m.values[{user, policy, "*"}] = "D:\\UserFixed\\120.0.2.3";
             m.files[fixed_library("D:\\UserFixed\\120.0.2.3")] = "";
             m.writable_by_users.insert(runtime_library_path(app, "120.0.1.2"));
         }),
         "121.0.1.0", "C:\\Beta\\121.0.1.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
         RuntimeKind::evergreen},
        {"elevated: a machine-wide policy folder users can write is skipped", machine_with([&](Machine& m) {
             // Only the policy folder's library is writable by users, so discovery falls through
             // to machine stable, whose library is protected.
             m.elevated = true;
             m.values[{machine, policy, "*"}] = "D:\\Fixed\\121.0.2.3";
             m.files[fixed_library("D:\\Fixed\\121.0.2.3")] = "";
             m.writable_by_users.insert(fixed_library("D:\\Fixed\\121.0.2.3"));
             add_client(m, machine, wow, stable, "120.0.1.2", app);
         }),
         "120.0.1.2", nullptr, RuntimeKind::evergreen},
        {"elevated: per-user registrations alone find nothing", machine_with([&](Machine& m) {
             // Elevated runs read no per-user registration, so this one is never seen.
             add_client(m, user, "Software\\", stable, "122.0.1.0", "C:\\UserStable");
             m.elevated = true;
         }),
         nullptr, nullptr, RuntimeKind::evergreen},
        {"nothing at all", Machine{}, nullptr, nullptr, RuntimeKind::evergreen},
    };
    // A missing runtime must be an error equal to runtime_missing_text. Any chosen library must be
    // one of the Machine's files.
    for (const Case& c : cases) {
        const auto choice = discover_runtime(c.machine.probe());
        if (c.version == nullptr) {
            ASSERT_FALSE(choice) << c.what;
            EXPECT_EQ(choice.error(), runtime_missing_text) << c.what;
            continue;
        }
        ASSERT_TRUE(choice) << c.what << ": " << choice.error();
        EXPECT_EQ(choice->version, c.version) << c.what;
        EXPECT_EQ(choice->kind, c.kind) << c.what;
        if (c.library != nullptr) {
            EXPECT_EQ(choice->library_path, c.library) << c.what;
        }
        EXPECT_TRUE(c.machine.files.count(choice->library_path)) << c.what;
    }
}

// An environment folder that cannot be used ends discovery with an error about that folder, even
// though a usable machine-wide stable registration is present.
TEST(RuntimeDiscovery, AnUnusableFolderFromTheEnvironmentIsTheEndNotAFallBack) {
    struct Case {
        const char* folder;
        const char* error;
    };
    // The third folder shows the browser-folder check ignores letter case and accepts forward
    // slashes.
    const Case cases[] = {
        {"D:\\nowhere", "环境变量 WEBVIEW2_BROWSER_EXECUTABLE_FOLDER 所指的文件夹（D:\\nowhere）中没有可用的 "
                        "WebView2 运行时"},
        {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\120.0.2.3",
         "环境变量 WEBVIEW2_BROWSER_EXECUTABLE_FOLDER 指向浏览器自身的程序文件夹（C:\\Program Files "
         "(x86)\\Microsoft\\Edge\\Application\\120.0.2.3），WebView2 不能从那里运行"},
        {"c:/programs/edge/APPLICATION",
         "环境变量 WEBVIEW2_BROWSER_EXECUTABLE_FOLDER "
         "指向浏览器自身的程序文件夹（c:/programs/edge/APPLICATION），WebView2 不能从那里运行"},
    };
    for (const Case& c : cases) {
        Machine m;
        add_client(m, RegistryHive::machine, wow, stable, "120.0.1.2", "C:\\EdgeWebView\\Application");
        m.override_folder = c.folder;
        // The library is placed under each folder, then removed for D:\nowhere alone. That case
        // fails for lack of a library; the other two fail because the folder lies in the browser's
        // program folder.
        m.files[fixed_library(c.folder)] = "120.0.2.3";
        if (std::string(c.folder) == "D:\\nowhere") {
            m.files.erase(fixed_library(c.folder));
        }
        const auto choice = discover_runtime(m.probe());
        ASSERT_FALSE(choice) << c.folder;
        EXPECT_EQ(choice.error(), c.error);
    }
    // EdgeWebView\Application and Edge\Applications do not count, so the folder names must match
    // whole.
    EXPECT_FALSE(inside_browser_application("C:\\Program Files\\EdgeWebView\\Application\\1.2.3.4"));
    EXPECT_FALSE(inside_browser_application("C:\\Apps\\Edge\\Applications"));
}

} // namespace
} // namespace pimbel::shell
