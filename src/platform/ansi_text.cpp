/*
 * Converts ANSI code-page bytes to UTF-8 by way of UTF-16, with a sizing call and then a filling
 * call to MultiByteToWideChar.
 */
#include "platform/ansi_text.h"

#include <windows.h>

#include <limits>

#include "platform/wide.h"

namespace pimbel::platform {

std::optional<std::string> ansi_to_utf8(std::string_view bytes) {
    // Empty input is answered directly, since a zero length would make the sizing call fail.
    if (bytes.empty()) {
        return std::string();
    }
    // The API takes an int length, so input longer than INT_MAX bytes is refused instead of
    // truncated.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const int length = static_cast<int>(bytes.size());
    // The first call answers the size the second one fills.
    const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (units <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), units) !=
        units) {
        return std::nullopt;
    }
    return from_wide(wide);
}

} // namespace pimbel::platform
