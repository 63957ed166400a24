/*
 * Converts text between UTF-16 and UTF-8, reads the test's environment variables, and appends log
 * lines for the fake runtime. log_line opens, appends and closes the file on every call, so no
 * handle is kept between lines. Only the log path is cached, on the first call.
 */
#include "fake_log.h"

#include <vector>

namespace fake_webview {

std::string narrow(const wchar_t* text) {
    if (text == nullptr) {
        return "(null)";
    }
    // Passing -1 makes the count include the terminator, so the string gets length - 1 characters.
    // For L"ab" the count is 3 and the string holds 2; a failed or empty conversion gives 0 or 1,
    // and the result stays empty.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    if (length > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    }
    return out;
}

// The explicit size leaves the terminator out of the count, so no trailing L'\0' is added; an
// empty view gives length 0 and an empty string.
std::wstring widen(std::string_view text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::string setting(const wchar_t* name) {
    std::vector<wchar_t> value(32768);
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    // A return of 0 means unset or empty. A return at least the buffer's size is the size the
    // value would need, so a value that does not fit is treated as unset rather than cut short.
    return length == 0 || length >= value.size() ? std::string() : narrow(value.data());
}

void log_line(std::string_view line) {
    // Never destroyed: objects released while the library unloads still log, after static
    // destructors have run, and a destroyed path once named a stray file.
    static const std::wstring* const path = new std::wstring(widen(setting(L"PIMBEL_FAKE_WEBVIEW_LOG")));
    if (path->empty()) {
        return;
    }
    // OPEN_ALWAYS creates the file with the first line, and FILE_APPEND_DATA puts every write at
    // its end, so lines from separate calls never overwrite each other.
    HANDLE file = CreateFileW(path->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    std::string text(line);
    text += '\n';
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace fake_webview
