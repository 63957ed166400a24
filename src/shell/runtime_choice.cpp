/*
 * Implements the runtime search as plain functions over a RuntimeProbe, so every registry, file
 * and access lookup goes through the probe's callbacks. discover_runtime tries the sources in a
 * fixed order: the environment's folder (only when not elevated), then the policy folders through
 * fixed_runtime, then the Evergreen registrations filtered by choose_runtime. trusted_hives and
 * policy_names set which hives and value names each registry lookup visits. acceptable_library is
 * the one test that a library from any source must pass.
 */
#include "shell/runtime_choice.h"

#include <charconv>

#include "core/quotes.h"
#include "core/text.h"
#include "core/windows_path.h"

namespace pimbel::shell {

namespace {

// Joined below a version folder for Evergreen, or directly below a fixed-version folder; its
// leading backslash means callers join it to a path that has no trailing separator.
constexpr std::string_view library_below_version = "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// The update client's product codes of the runtime's release channels, stable first.
constexpr const char* channel_codes[] = {
    "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
    "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",
    "{65C35B14-6C1D-4122-AC46-7148CC9D6497}",
};

// The update client is a 32-bit program, so its machine-wide keys live in the 32-bit location; the
// plain location is where a 32-bit Windows keeps them.
std::vector<const char*> software_places(RegistryHive hive) {
    // On the machine hive the 32-bit location is read first, so its entry comes before any entry
    // under the plain location.
    if (hive == RegistryHive::machine) {
        return {"SOFTWARE\\WOW6432Node\\", "SOFTWARE\\"};
    }
    return {"Software\\"};
}

constexpr char policy_root[] = "Software\\Policies\\Microsoft\\Edge\\WebView2\\";

// The hives a run may take settings from: an elevated run ignores what a standard user can write.
std::vector<RegistryHive> trusted_hives(const RuntimeProbe& probe) {
    if (probe.elevated) {
        return {RegistryHive::machine};
    }
    return {RegistryHive::machine, RegistryHive::user};
}

// Policy values name our executable or, failing that, every application.
std::vector<std::string> policy_names(const RuntimeProbe& probe) {
    std::vector<std::string> names;
    // When the executable's name is unknown, only "*" is looked up; otherwise the specific name
    // comes first, so a per-executable value wins within a hive.
    if (!probe.exe_name.empty()) {
        names.push_back(probe.exe_name);
    }
    names.emplace_back("*");
    return names;
}

bool at_least_minimum(const std::optional<RuntimeVersion>& version) {
    return version && *version >= minimum_runtime_version;
}

bool is_absolute(std::string_view path) {
    // Only a drive letter, a colon and a separator count, so "C:\R" is absolute while "C:R" and
    // "\R" are treated as relative and joined to the executable's folder.
    const char drive = path.empty() ? '\0' : path[0];
    return path.size() >= 3 && ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

bool acceptable_library(const RuntimeProbe& probe, const std::string& library) {
    // When elevated, a library passes only if is_protected is set and accepts it; if the callback
    // is unset, the library is rejected.
    return probe.file_exists(library) &&
           (!probe.elevated || (probe.is_protected && probe.is_protected(library)));
}

// A fixed-version folder's runtime: its library and version, or none when it holds no usable one.
std::optional<RuntimeChoice> fixed_runtime(std::string_view folder, const RuntimeProbe& probe) {
    // Quotes and trailing separators are removed first, so a quoted folder, or one that ends in a
    // separator, gives the same library path as the plain folder.
    folder = core::without_trailing_separators(core::unquote(folder));
    if (folder.empty() || folder.starts_with("\\\\") || folder.starts_with("//")) {
        return std::nullopt; // network and device paths are never loaded from
    }
    std::string path =
        is_absolute(folder)
            ? std::string(folder)
            : std::string(core::without_trailing_separators(probe.exe_folder)) + "\\" + std::string(folder);
    const std::string library = path + std::string(library_below_version);
    // The browser-folder check runs before any file lookup, so such a folder is refused even when
    // it holds a library.
    if (inside_browser_application(path) || !acceptable_library(probe, library)) {
        return std::nullopt;
    }
    // The library's version resource names it; a folder named after its version also does.
    std::optional<std::string> version = probe.file_version(library);
    // Example: a library with no version resource in C:\R\120.0.2210.91 takes 120.0.2210.91 from
    // the folder's last name; if that name is not a version of at least the minimum either, the
    // folder is rejected.
    if (!version || !at_least_minimum(parse_runtime_version(*version))) {
        const std::size_t slash = path.find_last_of("\\/");
        version = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    if (!at_least_minimum(parse_runtime_version(*version))) {
        return std::nullopt;
    }
    return RuntimeChoice{std::string(core::trim(*version)), library, RuntimeKind::fixed_version};
}

} // namespace

// Each of four rounds takes the text up to the next dot. The check needs a dot after each of the
// first three parts and none after the fourth, so "1.2.3" and "1.2.3.4.5" give none, and so does
// an empty part as in "1..2.3".
std::optional<RuntimeVersion> parse_runtime_version(std::string_view text) {
    text = core::trim(text);
    RuntimeVersion version{};
    for (std::size_t i = 0; i < version.size(); ++i) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if ((dot == std::string_view::npos) != (i == version.size() - 1) || part.empty()) {
            return std::nullopt;
        }
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), version[i]);
        // from_chars fails on a part that overflows 32 bits, and the end check rejects a part with
        // trailing characters, such as "12a".
        if (error != std::errc() || end != part.data() + part.size()) {
            return std::nullopt;
        }
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    if (version == RuntimeVersion{}) {
        return std::nullopt;
    }
    return version;
}

std::string runtime_library_path(std::string_view location, std::string_view version) {
    std::string path(core::without_trailing_separators(core::strip_quotes(core::trim(location))));
    path += '\\';
    path += core::trim(version);
    path += library_below_version;
    return path;
}

std::optional<RuntimeChoice> choose_runtime(const std::vector<RuntimeRegistration>& registrations,
                                            const std::function<bool(const std::string& path)>& usable) {
    // The vector's order is the priority: the first entry whose library passes usable wins, so a
    // repeated registration later in the list changes nothing.
    for (const RuntimeRegistration& registration : registrations) {
        if (!at_least_minimum(parse_runtime_version(registration.version)) ||
            core::unquote(registration.location).empty()) {
            continue;
        }
        std::string path = runtime_library_path(registration.location, registration.version);
        if (usable(path)) {
            // The choice keeps the default kind, evergreen.
            return RuntimeChoice{std::string(core::trim(registration.version)), std::move(path)};
        }
    }
    return std::nullopt;
}

bool inside_browser_application(std::string_view folder) {
    std::string path = core::to_lower(core::trim(core::unquote(folder)));
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    path += '\\';
    return path.find("\\edge\\application\\") != std::string::npos;
}

std::vector<std::string> policy_runtime_folders(const RuntimeProbe& probe) {
    std::vector<std::string> folders;
    // Hives form the outer loop and names the inner one: machine for the executable, then machine
    // for "*", then the same for the user hive. Values that are blank after trimming are skipped,
    // but the values kept are passed on untrimmed.
    for (const RegistryHive hive : trusted_hives(probe)) {
        for (const std::string& name : policy_names(probe)) {
            if (std::optional<std::string> folder =
                    probe.read_text(hive, std::string(policy_root) + "BrowserExecutableFolder", name);
                folder && !core::trim(*folder).empty()) {
                folders.push_back(std::move(*folder));
            }
        }
    }
    return folders;
}

bool prefers_least_stable(const RuntimeProbe& probe) {
    // A non-blank environment value decides on its own, and only when not elevated: "1" puts the
    // least stable channel first, and any other text, such as "0" or "2", does not.
    if (!probe.elevated && probe.channel_preference_override &&
        !core::trim(*probe.channel_preference_override).empty()) {
        return core::trim(*probe.channel_preference_override) == "1";
    }
    const std::string key = std::string(policy_root) + "ReleaseChannelPreference";
    for (const RegistryHive hive : trusted_hives(probe)) {
        for (const std::string& name : policy_names(probe)) {
            // The first value found, in hive and name order, decides. For each name a DWORD is
            // tried before text; when read_number is unset, only text is read.
            if (const auto number = probe.read_number ? probe.read_number(hive, key, name) : std::nullopt) {
                return *number == 1;
            }
            if (const auto text = probe.read_text(hive, key, name)) {
                return core::trim(*text) == "1";
            }
        }
    }
    // With no preference found, stable stays first.
    return false;
}

std::vector<RuntimeRegistration> evergreen_registrations(const RuntimeProbe& probe) {
    std::vector<const char*> channels(std::begin(channel_codes), std::end(channel_codes));
    if (prefers_least_stable(probe)) {
        // Reversing the whole table puts the least stable channel first and stable last.
        channels.assign(std::rbegin(channel_codes), std::rend(channel_codes));
    }
    std::vector<RuntimeRegistration> registrations;
    for (const char* code : channels) {
        for (const RegistryHive hive : trusted_hives(probe)) {
            const std::vector<const char*> places = software_places(hive);
            for (const char* software : places) {
                // A Clients key counts only when it has both pv and location. Within each channel
                // and hive, both Clients keys come before both ClientState keys.
                const std::string key = std::string(software) + "Microsoft\\EdgeUpdate\\Clients\\" + code;
                std::optional<std::string> version = probe.read_text(hive, key, "pv");
                std::optional<std::string> location = probe.read_text(hive, key, "location");
                if (version && location) {
                    registrations.push_back({std::move(*version), std::move(*location)});
                }
            }
            // The client state names the version folder itself: its last name is the version.
            for (const char* software : places) {
                const std::string key = std::string(software) + "Microsoft\\EdgeUpdate\\ClientState\\" + code;
                const std::optional<std::string> folder = probe.read_text(hive, key, "EBWebView");
                if (!folder) {
                    continue;
                }
                const std::string_view path = core::without_trailing_separators(core::unquote(*folder));
                const std::size_t slash = path.find_last_of("\\/");
                if (slash != std::string_view::npos) {
                    registrations.push_back(
                        {std::string(path.substr(slash + 1)), std::string(path.substr(0, slash))});
                }
            }
        }
    }
    return registrations;
}

platform::Result<RuntimeChoice, std::string> discover_runtime(const RuntimeProbe& probe) {
    // A folder the user names for this run is taken as given: one the runtime cannot use ends the
    // search, as with the system's loader, rather than quietly running another runtime.
    if (!probe.elevated && probe.folder_override && !core::trim(*probe.folder_override).empty()) {
        const std::string& folder = *probe.folder_override;
        // This case gets its own message because fixed_runtime would refuse the folder without
        // saying why.
        if (inside_browser_application(folder)) {
            return platform::Failure{
                "环境变量 WEBVIEW2_BROWSER_EXECUTABLE_FOLDER 指向浏览器自身的程序文件夹（" + folder +
                "），WebView2 不能从那里运行"};
        }
        if (std::optional<RuntimeChoice> choice = fixed_runtime(folder, probe)) {
            return *choice;
        }
        return platform::Failure{"环境变量 WEBVIEW2_BROWSER_EXECUTABLE_FOLDER 所指的文件夹（" + folder +
                                 "）中没有可用的 WebView2 运行时"};
    }
    // Unlike the environment folder, a policy folder without a usable runtime only moves the
    // search on to the next folder, and then to the Evergreen registrations.
    for (const std::string& folder : policy_runtime_folders(probe)) {
        if (std::optional<RuntimeChoice> choice = fixed_runtime(folder, probe)) {
            return *choice;
        }
    }
    if (std::optional<RuntimeChoice> choice =
            choose_runtime(evergreen_registrations(probe),
                           [&](const std::string& path) { return acceptable_library(probe, path); })) {
        return *choice;
    }
    // Reached when no source gave a runtime; the reasons why folders were rejected are not
    // reported.
    return platform::Failure{std::string(runtime_missing_text)};
}

} // namespace pimbel::shell
