/*
 * Reads one environment variable into a buffer grown by read_sized and converts it to UTF-8,
 * treating a value that is not valid UTF-16 as unset.
 */
#include "platform/environment.h"

#include <windows.h>

#include "core/text.h"
#include "platform/sized_buffer.h"
#include "platform/wide.h"

namespace pimbel::platform {

std::optional<std::string> get_environment_variable(std::string_view name) {
    const std::wstring wide_name = to_wide(name);
    const auto value = read_sized<std::wstring>(256, [&](std::wstring& buffer) {
        // The error is cleared first so a zero length can tell an empty value from a missing one.
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        // An empty value answers 0 too, but leaves no error behind.
        if (length == 0 && GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
            return SizedCall::filled(0);
        }
        return length_answer(length, buffer.size());
    });
    if (!value) {
        return std::nullopt;
    }
    // The wchar_t units are viewed as char16_t, which matches on Windows where wchar_t is 16 bits.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(value->data()), value->size());
    if (!core::is_valid_utf16(units)) {
        return std::nullopt;
    }
    return core::utf16_to_utf8(units);
}

const core::EnvLookup& environment_lookup() {
    // Built once on first call; the returned reference stays valid for the rest of the program.
    static const core::EnvLookup lookup = [](std::string_view name) {
        return get_environment_variable(name);
    };
    return lookup;
}

} // namespace pimbel::platform
