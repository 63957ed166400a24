#include "shell/runtime_choice.h"

#include <charconv>

#include "core/quotes.h"
#include "core/text.h"

namespace pimbel::shell {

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
    location = core::strip_quotes(core::trim(location));
    while (!location.empty() && (location.back() == '\\' || location.back() == '/')) {
        location.remove_suffix(1);
    }
    std::string path(location);
    path += '\\';
    path += core::trim(version);
    path += "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    return path;
}

std::optional<RuntimeChoice> choose_runtime(const std::vector<RuntimeRegistration>& registrations,
                                            const std::function<bool(const std::string& path)>& file_exists) {
    std::optional<RuntimeChoice> best;
    RuntimeVersion best_version{};
    for (const RuntimeRegistration& registration : registrations) {
        const std::optional<RuntimeVersion> version = parse_runtime_version(registration.version);
        if (!version || core::unquote(registration.location).empty()) {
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

} // namespace pimbel::shell
