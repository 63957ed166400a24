// Choosing the WebView2 runtime to host the page: a fixed-version folder named by the environment
// or by policy when it holds a usable runtime, else the newest installed Evergreen runtime of any
// release channel. Pure over injected registry, file and version lookups; none when nothing
// qualifies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::shell {

// The creation entry's runtime kind.
enum class RuntimeKind : int { evergreen = 0, fixed_version = 1 };

// One Evergreen registration as read: a version and the folder that holds the version folders.
struct RuntimeRegistration {
    std::string version;
    std::string location;
};

struct RuntimeChoice {
    std::string version;
    std::string library_path;
    RuntimeKind kind = RuntimeKind::evergreen;
};

using RuntimeVersion = std::array<std::uint32_t, 4>;

// Older runtimes lack interfaces the host relies on.
inline constexpr RuntimeVersion minimum_runtime_version{86, 0, 616, 0};

// Four dot-separated decimal numbers ("120.0.2210.91"); "0.0.0.0" means uninstalled and is none.
std::optional<RuntimeVersion> parse_runtime_version(std::string_view text);

// <location>\<version>\EBWebView\x64\EmbeddedBrowserWebView.dll, the location trimmed and
// stripped of quotes and trailing backslashes.
std::string runtime_library_path(std::string_view location, std::string_view version);

// The newest registration with a valid version of at least the minimum, a location and an existing
// library; among equal versions the earlier registration wins.
std::optional<RuntimeChoice> choose_runtime(const std::vector<RuntimeRegistration>& registrations,
                                            const std::function<bool(const std::string& path)>& file_exists);

enum class RegistryHive { machine, user };

// Everything discovery asks of the machine.
struct RuntimeProbe {
    // A text value, or none when the key or the value is missing.
    std::function<std::optional<std::string>(RegistryHive hive, const std::string& key,
                                             const std::string& value)>
        read_text;
    // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, when set.
    std::optional<std::string> folder_override;
    // Our executable's file name ("PimbelClean.exe") and folder: policies name the former, and a
    // relative fixed-version folder is relative to the latter.
    std::string exe_name;
    std::string exe_folder;
    std::function<bool(const std::string& path)> file_exists;
    // The version resource of a library, when it has one.
    std::function<std::optional<std::string>(const std::string& path)> file_version;
};

// Fixed-version folders in the order they are tried: the environment, then the policy for our
// executable and for every application, machine before user.
std::vector<std::string> fixed_runtime_folders(const RuntimeProbe& probe);

// Evergreen registrations of every channel, stable first, each channel's update-client entries
// before its client-state version folders.
std::vector<RuntimeRegistration> evergreen_registrations(const RuntimeProbe& probe);

std::optional<RuntimeChoice> discover_runtime(const RuntimeProbe& probe);

} // namespace pimbel::shell
