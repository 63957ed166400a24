/*
 * Turns UTF-8 paths into full or canonical forms and back into UTF-8. full_path_as_given works on
 * the path text with GetFullPathNameW and, only when a tilde shows a short name, GetLongPathNameW;
 * canonical_path opens the object and asks handle_final_path, so links are resolved. Both refuse a
 * path holding a NUL or not fully qualified before calling the system.
 */
#include "platform/final_path.h"

#include "core/windows_path.h"
#include "platform/sized_buffer.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::platform {

Result<std::wstring> handle_final_path(HANDLE handle) {
    return read_sized<std::wstring>(512, [handle](std::wstring& buffer) {
        // FILE_NAME_NORMALIZED with VOLUME_NAME_DOS asks for the drive-letter form with the real
        // letter case.
        const DWORD length = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        return length_answer(length, buffer.size());
    });
}

Result<std::string> full_path_as_given(std::string_view path) {
    if (path.find('\0') != std::string_view::npos || !core::is_fully_qualified(path)) {
        return Failure{ERROR_INVALID_NAME};
    }
    const std::wstring wide = to_wide(path);
    auto full = read_sized<std::wstring>(512, [&wide](std::wstring& buffer) {
        return length_answer(
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr),
            buffer.size());
    });
    if (!full) {
        return Failure{full.error()};
    }
    // Only short names hold a tilde; the long form reads each name from its folder, never through a
    // link's target, and is skipped where a name does not exist.
    if (full->find(L'~') != std::wstring::npos) {
        const std::wstring& shortened = *full;
        auto long_form = read_sized<std::wstring>(shortened.size() + 1, [&shortened](std::wstring& buffer) {
            return length_answer(
                GetLongPathNameW(shortened.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())),
                buffer.size());
        });
        // When GetLongPathNameW fails, such as for a name that does not exist, the full path is
        // answered as it stands.
        if (long_form) {
            return from_wide(*long_form);
        }
    }
    return from_wide(*full);
}

Result<std::string> canonical_path(std::string_view path) {
    if (path.find('\0') != std::string_view::npos || !core::is_fully_qualified(path)) {
        return Failure{ERROR_INVALID_NAME};
    }
    const std::wstring wide = to_wide(path);
    // Only attribute access and full sharing are asked, so a file others hold open can still be
    // resolved.
    const unique_file file(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        // The error of the open, or below of the final-path query, is passed through as the
        // failure.
        return Failure{last_error_code()};
    }
    const auto final_path = handle_final_path(file.get());
    if (!final_path) {
        return Failure{final_path.error()};
    }
    return from_wide(*final_path);
}

} // namespace pimbel::platform
