#include "leftover/advertised_shortcut.h"

#include <windows.h>

#include <msi.h>

#include <array>
#include <cwctype>

#include "platform/com.h"
#include "platform/sized_buffer.h"
#include "platform/wide.h"

namespace pimbel::leftover {

namespace {

constexpr std::size_t guid_chars = 39; // "{…}" and its NUL

// A component whose key path is a registry key ("01:\Software\…", the root as two digits) has no
// file to start.
bool is_registry_key_path(const std::wstring& path) {
    return path.size() >= 3 && std::iswdigit(path[0]) && std::iswdigit(path[1]) && path[2] == L':';
}

AdvertisedTarget product_state(const wchar_t* product) {
    // Unknown for this user and for every other: the product is gone. Installed for someone else, or
    // only advertised, it is still there.
    if (MsiQueryProductStateW(product) == INSTALLSTATE_UNKNOWN) {
        return {AdvertisedState::removed, {}};
    }
    return {AdvertisedState::installed, {}};
}

} // namespace

AdvertisedTarget resolve_advertised_shortcut(const std::wstring& shortcut) {
    // The installer reads the link through the shell's COM objects.
    const platform::com_apartment apartment;
    std::array<wchar_t, guid_chars> product{};
    std::array<wchar_t, MAX_FEATURE_CHARS + 1> feature{};
    std::array<wchar_t, guid_chars> component{};
    if (MsiGetShortcutTargetW(shortcut.c_str(), product.data(), feature.data(), component.data()) !=
            ERROR_SUCCESS ||
        product[0] == L'\0') {
        return {};
    }
    if (component[0] == L'\0') {
        // A descriptor may leave the component out; the product alone then says whether it is there.
        return product_state(product.data());
    }
    INSTALLSTATE state = INSTALLSTATE_UNKNOWN;
    std::wstring path;
    const auto written = platform::fill_sized(path, 260, [&](std::wstring& buffer) {
        DWORD length = static_cast<DWORD>(buffer.size());
        state = MsiGetComponentPathW(product.data(), component.data(), buffer.data(), &length);
        if (state == INSTALLSTATE_MOREDATA) {
            return platform::SizedCall::too_small(std::size_t{length} + 1);
        }
        const bool has_path = state == INSTALLSTATE_LOCAL || state == INSTALLSTATE_SOURCE;
        return platform::SizedCall::filled(has_path ? std::min<std::size_t>(length, buffer.size()) : 0);
    });
    if (!written) {
        return {};
    }
    path.resize(*written);
    if (state == INSTALLSTATE_UNKNOWN) {
        return product_state(product.data());
    }
    if (path.empty() || is_registry_key_path(path)) {
        return {AdvertisedState::installed, {}};
    }
    return {AdvertisedState::installed, platform::from_wide(path)};
}

} // namespace pimbel::leftover
