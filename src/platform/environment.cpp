#include "platform/environment.h"

#include <windows.h>

#include "core/text.h"
#include "platform/wide.h"

namespace pimbel::platform {

std::optional<std::string> get_environment_variable(std::string_view name) {
    const std::wstring wide_name = to_wide(name);
    std::wstring value(256, L'\0');
    while (true) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            value.clear();
            break;
        }
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length);
    }
    const std::u16string_view units(reinterpret_cast<const char16_t*>(value.data()), value.size());
    if (!core::is_valid_utf16(units)) {
        return std::nullopt;
    }
    return core::utf16_to_utf8(units);
}

const core::EnvLookup& environment_lookup() {
    static const core::EnvLookup lookup = [](std::string_view name) {
        return get_environment_variable(name);
    };
    return lookup;
}

} // namespace pimbel::platform
