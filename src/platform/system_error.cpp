/*
 * Turns a system error code into the one message text: FormatMessageW's text, converted to UTF-8
 * and trimmed at its end, followed by " (os error N)". The other functions wrap that text into a
 * SystemError or apply it to GetLastError().
 */
#include "platform/system_error.h"

#include <windows.h>

#include "core/text.h"
#include "platform/local_memory.h"
#include "platform/wide.h"

namespace pimbel::platform {

std::string system_error_text(std::uint32_t code) {
    unique_hlocal_ptr<wchar_t*> buffer;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the text parameter receives the address of the new text.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    // When the system has no text for the code, the fallback names both the code and the error
    // FormatMessageW itself left, read before anything else can change it.
    if (length == 0 || !buffer) {
        const DWORD format_error = GetLastError();
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " +
               std::to_string(format_error) + ")";
    }
    const std::string message = from_wide(std::wstring_view(buffer.get(), length));
    return std::string(core::trim_end(message)) + " (os error " + std::to_string(code) + ")";
}

SystemError system_error(std::uint32_t code) {
    return {code, system_error_text(code)};
}

std::string last_error_text() {
    return system_error_text(GetLastError());
}

std::uint32_t last_error_code() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_INVALID_FUNCTION;
}

} // namespace pimbel::platform
