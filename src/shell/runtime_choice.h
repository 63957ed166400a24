// Choosing the installed WebView2 runtime from its update-client registrations: the newest valid
// version whose browser library exists. Pure; none when no registration qualifies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::shell {

// One registration as read: the `pv` and `location` values of the runtime's client key.
struct RuntimeRegistration {
    std::string version;
    std::string location;
};

struct RuntimeChoice {
    std::string version;
    std::string library_path;
};

using RuntimeVersion = std::array<std::uint32_t, 4>;

// Four dot-separated decimal numbers ("120.0.2210.91"); "0.0.0.0" means uninstalled and is none.
std::optional<RuntimeVersion> parse_runtime_version(std::string_view text);

// <location>\<version>\EBWebView\x64\EmbeddedBrowserWebView.dll, the location trimmed and
// stripped of quotes and trailing backslashes.
std::string runtime_library_path(std::string_view location, std::string_view version);

// The newest registration with a valid version, a location and an existing library; among equal
// versions the earlier registration wins.
std::optional<RuntimeChoice> choose_runtime(const std::vector<RuntimeRegistration>& registrations,
                                            const std::function<bool(const std::string& path)>& file_exists);

} // namespace pimbel::shell
