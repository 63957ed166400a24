#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/sized_buffer.h"
#include "platform/unique_handle.h"

namespace pimbel::platform {

namespace {

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// A name no other writer (another thread, another instance) picks at the same moment.
std::wstring temporary_sibling(const std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
}

// A file that is open, even for a moment's read by another thread of ours or by a virus scanner,
// cannot be replaced: the move is tried again for about two seconds before its error counts.
Result<void> replace_with(const std::wstring& temporary, const std::wstring& path) {
    DWORD pause_ms = 5;
    for (DWORD waited_ms = 0;; waited_ms += pause_ms, pause_ms = std::min<DWORD>(pause_ms * 2, 250)) {
        if (MoveFileExW(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        const DWORD error = GetLastError();
        const bool held =
            error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!held || waited_ms >= 2000) {
            return Failure{error};
        }
        Sleep(pause_ms);
    }
}

} // namespace

Result<void> write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return Failure{GetLastError()};
        }
        if (written == 0) {
            return Failure{ERROR_WRITE_FAULT};
        }
        bytes.remove_prefix(written);
    }
    return {};
}

std::optional<std::string> read_whole_file(const std::wstring& path) {
    unique_file file(CreateFileW(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, got);
    }
}

Result<void> write_file_atomically(const std::wstring& path, std::string_view bytes) {
    // Windows refuses to replace a read-only file; saying so here keeps every system alike and spares
    // writing a temporary file that could never be moved.
    const DWORD target = GetFileAttributesW(path.c_str());
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
        return Failure{ERROR_ACCESS_DENIED};
    }
    std::wstring temporary;
    unique_file file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = temporary_sibling(path);
        file.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (!file) {
        return Failure{GetLastError()};
    }
    Result<void> written = write_all(file.get(), bytes);
    if (written && !FlushFileBuffers(file.get())) {
        written = Failure{GetLastError()};
    }
    file.reset();
    if (written) {
        written = replace_with(temporary, path);
    }
    if (!written) {
        DeleteFileW(temporary.c_str());
    }
    return written;
}

void create_folders(const std::wstring& path) {
    // Every prefix that ends before a separator is a folder to make; the ones that exist already, or
    // cannot be made (drive roots, "\\server"), fail harmlessly.
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (is_separator(path[i]) && !is_separator(path[i - 1])) {
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
        }
    }
    CreateDirectoryW(path.c_str(), nullptr);
}

std::wstring temporary_folder() {
    auto path = read_sized<std::wstring>(MAX_PATH + 1, [](std::wstring& buffer) {
        return length_answer(GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data()), buffer.size());
    });
    return path ? std::move(path).value() : std::wstring();
}

} // namespace pimbel::platform
