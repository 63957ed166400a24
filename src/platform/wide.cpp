/*
 * Converts between UTF-8 and Windows wide strings through core's UTF-16 routines: to_wide copies
 * unit by unit, and from_wide reads the wide units in place as char16_t.
 */
#include "platform/wide.h"

#include "core/text.h"

namespace pimbel::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

std::wstring to_wide(std::string_view text) {
    const std::u16string units = core::utf8_to_utf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string from_wide(std::wstring_view text) {
    return core::utf16_to_utf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

} // namespace pimbel::platform
