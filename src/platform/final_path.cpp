#include "platform/final_path.h"

#include "core/windows_path.h"

#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::platform {

std::optional<std::wstring> handle_final_path(HANDLE handle) {
    std::wstring buffer(512, L'\0');
    while (true) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        // Too small: length is the size needed, terminating NUL included.
        buffer.resize(length);
    }
}

FinalPath canonical_path(std::string_view path) {
    if (path.find('\0') != std::string_view::npos || !core::is_fully_qualified(path)) {
        return {{}, ERROR_INVALID_NAME};
    }
    const std::wstring wide = to_wide(path);
    const unique_file file(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        return {{}, last_error_code()};
    }
    const auto final_path = handle_final_path(file.get());
    if (!final_path) {
        return {{}, last_error_code()};
    }
    return {from_wide(*final_path), 0};
}

} // namespace pimbel::platform
