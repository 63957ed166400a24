#include "platform/std_output.h"

#include <windows.h>

#include "platform/file_io.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::platform {

namespace {

bool write_console(HANDLE console, std::string_view utf8) {
    const std::wstring text = to_wide(utf8);
    std::size_t done = 0;
    while (done < text.size()) {
        // Consoles reject very large single writes; 16K units at a time is always accepted.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 16384));
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

bool write_std_stream(StdStream stream, std::string_view utf8) {
    HANDLE handle = GetStdHandle(stream == StdStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    unique_file parent_console;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // Started from a console without redirection: a GUI program has no handles of its own.
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
            return true;
        }
        parent_console.reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                         nullptr));
        if (!parent_console) {
            return true;
        }
        handle = parent_console.get();
    }
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        return write_console(handle, utf8);
    }
    return write_all(handle, utf8).ok();
}

} // namespace pimbel::platform
