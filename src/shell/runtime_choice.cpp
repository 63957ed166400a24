#include "shell/runtime_choice.h"

#include <charconv>

#include "core/quotes.h"
#include "core/text.h"

namespace pimbel::shell {

namespace {

constexpr std::string_view library_below_version = "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// The update client's product codes of the runtime's release channels, stable first.
constexpr const char* channel_codes[] = {
    "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
    "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",
    "{65C35B14-6C1D-4122-AC46-7148CC9D6497}",
};

struct KeyPlace {
    RegistryHive hive;
    const char* software;
};

// The update client is a 32-bit program, so its machine-wide keys live in the 32-bit location; the
// plain location is where a 32-bit Windows keeps them.
constexpr KeyPlace client_places[] = {
    {RegistryHive::machine, "SOFTWARE\\WOW6432Node\\"},
    {RegistryHive::machine, "SOFTWARE\\"},
    {RegistryHive::user, "Software\\"},
};
constexpr KeyPlace client_state_places[] = {
    {RegistryHive::user, "Software\\"},
    {RegistryHive::machine, "SOFTWARE\\WOW6432Node\\"},
    {RegistryHive::machine, "SOFTWARE\\"},
};

constexpr char policy_key[] = "Software\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";

std::string_view without_trailing_separators(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.remove_suffix(1);
    }
    return path;
}

bool at_least_minimum(const std::optional<RuntimeVersion>& version) {
    return version && *version >= minimum_runtime_version;
}

bool is_absolute(std::string_view path) {
    const char drive = path.empty() ? '\0' : path[0];
    return path.size() >= 3 && ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// A fixed-version folder's runtime: its library and version, or none when it holds no usable one.
std::optional<RuntimeChoice> fixed_runtime(std::string_view folder, const RuntimeProbe& probe) {
    folder = without_trailing_separators(core::unquote(folder));
    if (folder.empty() || folder.starts_with("\\\\") || folder.starts_with("//")) {
        return std::nullopt; // network and device paths are never loaded from
    }
    std::string path = is_absolute(folder) ? std::string(folder)
                                           : std::string(without_trailing_separators(probe.exe_folder)) +
                                                 "\\" + std::string(folder);
    const std::string library = path + std::string(library_below_version);
    if (!probe.file_exists(library)) {
        return std::nullopt;
    }
    // The library's version resource names it; a folder named after its version also does.
    std::optional<std::string> version = probe.file_version(library);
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
    std::string path(without_trailing_separators(core::strip_quotes(core::trim(location))));
    path += '\\';
    path += core::trim(version);
    path += library_below_version;
    return path;
}

std::optional<RuntimeChoice> choose_runtime(const std::vector<RuntimeRegistration>& registrations,
                                            const std::function<bool(const std::string& path)>& file_exists) {
    std::optional<RuntimeChoice> best;
    RuntimeVersion best_version{};
    for (const RuntimeRegistration& registration : registrations) {
        const std::optional<RuntimeVersion> version = parse_runtime_version(registration.version);
        if (!at_least_minimum(version) || core::unquote(registration.location).empty()) {
            continue;
        }
        if (best && *version <= best_version) {
            continue;
        }
        std::string path = runtime_library_path(registration.location, registration.version);
        if (!file_exists(path)) {
            continue;
        }
        best_version = *version;
        best = RuntimeChoice{std::string(core::trim(registration.version)), std::move(path)};
    }
    return best;
}

std::vector<std::string> fixed_runtime_folders(const RuntimeProbe& probe) {
    std::vector<std::string> folders;
    if (probe.folder_override && !core::trim(*probe.folder_override).empty()) {
        folders.push_back(*probe.folder_override);
    }
    for (const RegistryHive hive : {RegistryHive::machine, RegistryHive::user}) {
        for (const std::string& name : {probe.exe_name, std::string("*")}) {
            if (name.empty()) {
                continue;
            }
            if (std::optional<std::string> folder = probe.read_text(hive, policy_key, name);
                folder && !core::trim(*folder).empty()) {
                folders.push_back(std::move(*folder));
            }
        }
    }
    return folders;
}

std::vector<RuntimeRegistration> evergreen_registrations(const RuntimeProbe& probe) {
    std::vector<RuntimeRegistration> registrations;
    for (const char* code : channel_codes) {
        for (const KeyPlace& place : client_places) {
            const std::string key = std::string(place.software) + "Microsoft\\EdgeUpdate\\Clients\\" + code;
            std::optional<std::string> version = probe.read_text(place.hive, key, "pv");
            std::optional<std::string> location = probe.read_text(place.hive, key, "location");
            if (version && location) {
                registrations.push_back({std::move(*version), std::move(*location)});
            }
        }
        // The client state names the version folder itself: its last name is the version.
        for (const KeyPlace& place : client_state_places) {
            const std::string key =
                std::string(place.software) + "Microsoft\\EdgeUpdate\\ClientState\\" + code;
            const std::optional<std::string> folder = probe.read_text(place.hive, key, "EBWebView");
            if (!folder) {
                continue;
            }
            const std::string_view path = without_trailing_separators(core::unquote(*folder));
            const std::size_t slash = path.find_last_of("\\/");
            if (slash != std::string_view::npos) {
                registrations.push_back(
                    {std::string(path.substr(slash + 1)), std::string(path.substr(0, slash))});
            }
        }
    }
    return registrations;
}

std::optional<RuntimeChoice> discover_runtime(const RuntimeProbe& probe) {
    for (const std::string& folder : fixed_runtime_folders(probe)) {
        if (std::optional<RuntimeChoice> choice = fixed_runtime(folder, probe)) {
            return choice;
        }
    }
    return choose_runtime(evergreen_registrations(probe), probe.file_exists);
}

} // namespace pimbel::shell
