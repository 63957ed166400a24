/*
 * Small COM helpers: copying a wide text into task memory, and turning an HRESULT into the
 * system's text.
 */
#include "platform/com.h"

#include <cstring>
#include <cwchar>

#include "platform/system_error.h"

namespace pimbel::platform {

wchar_t* cotaskmem_copy(const wchar_t* text) noexcept {
    // The terminator is copied too, so the size is length + 1 wide characters; text must not be
    // null.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, text, bytes);
    }
    return copy;
}

std::string hresult_text(HRESULT result) {
    const auto code = static_cast<std::uint32_t>(result);
    // A Win32 error wrapped in an HRESULT is unwrapped to its plain code so the lookup finds its
    // message; any other HRESULT is looked up as it is.
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
        return system_error_text(HRESULT_CODE(result));
    }
    return system_error_text(code);
}

} // namespace pimbel::platform
