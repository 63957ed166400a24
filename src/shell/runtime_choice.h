// Choosing the WebView2 runtime to host the page as the system's own loader does: a fixed-version
// folder named by the environment or by policy, else the first usable Evergreen runtime, stable
// channel first (or last, when the release-channel preference says so), each channel's machine-wide
// registration before its per-user one. An elevated run takes nothing a standard user can set (the
// environment, per-user registrations and policy) and loads only from folders they cannot write.
// Pure over injected registry, file and access lookups; fails with the reason, a Chinese sentence
// part.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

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

// The first registration with a valid version of at least the minimum, a location and a library
// that `usable` accepts.
std::optional<RuntimeChoice> choose_runtime(const std::vector<RuntimeRegistration>& registrations,
                                            const std::function<bool(const std::string& path)>& usable);

// A browser folder inside the browser's own application folder, which the runtime refuses to run.
bool inside_browser_application(std::string_view folder);

enum class RegistryHive { machine, user };

// Everything discovery asks of the machine.
struct RuntimeProbe {
    // A text value, or none when the key or the value is missing.
    std::function<std::optional<std::string>(RegistryHive hive, const std::string& key,
                                             const std::string& value)>
        read_text;
    // A DWORD value, or none when the key or the value is missing or of another type.
    std::function<std::optional<std::uint32_t>(RegistryHive hive, const std::string& key,
                                               const std::string& value)>
        read_number;
    // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER and WEBVIEW2_RELEASE_CHANNEL_PREFERENCE, when set.
    std::optional<std::string> folder_override;
    std::optional<std::string> channel_preference_override;
    // Running as an administrator: only machine-wide sources count, and only protected libraries.
    bool elevated = false;
    // Whether no standard user can write the library or the folders that hold it.
    std::function<bool(const std::string& library_path)> is_protected;
    // Our executable's file name ("PimbelClean.exe") and folder: policies name the former, and a
    // relative fixed-version folder is relative to the latter.
    std::string exe_name;
    std::string exe_folder;
    std::function<bool(const std::string& path)> file_exists;
    // The version resource of a library, when it has one.
    std::function<std::optional<std::string>(const std::string& path)> file_version;
};

// Fixed-version folders named by policy in the order they are tried: for our executable and for
// every application, machine before user.
std::vector<std::string> policy_runtime_folders(const RuntimeProbe& probe);

// Whether the release-channel preference asks for the least stable channel first.
bool prefers_least_stable(const RuntimeProbe& probe);

// Evergreen registrations in the order they are tried: by channel, each channel's machine-wide
// registrations before its per-user ones, at each level the update-client entry before the
// client-state version folder.
std::vector<RuntimeRegistration> evergreen_registrations(const RuntimeProbe& probe);

inline constexpr std::string_view runtime_missing_text = "未找到 WebView2 运行时，请先安装它";

platform::Result<RuntimeChoice, std::string> discover_runtime(const RuntimeProbe& probe);

} // namespace pimbel::shell
