/*
 * Answers existence, type and size questions about UTF-8 paths. The directory and size checks open
 * the object with FILE_FLAG_BACKUP_SEMANTICS and read its handle information, so links are
 * followed; the existence and file checks read attributes by name, so a link is judged as itself.
 */
#include "platform/file_status.h"

#include <windows.h>

#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::platform {

namespace {

bool usable(std::string_view path) {
    // A NUL would cut the wide path short, so such paths, and empty ones, never reach the system.
    return !path.empty() && path.find('\0') == std::string_view::npos;
}

DWORD attributes_of(std::string_view path) {
    return usable(path) ? GetFileAttributesW(to_wide(path).c_str()) : INVALID_FILE_ATTRIBUTES;
}

// The metadata of the object the path leads to, links followed.
std::optional<BY_HANDLE_FILE_INFORMATION> followed_information(std::string_view path) {
    if (!usable(path)) {
        return std::nullopt;
    }
    // Only attribute access is asked and all sharing allowed, so files others hold open still
    // answer.
    const unique_file file(CreateFileW(to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    return info;
}

} // namespace

bool is_existing_directory(std::string_view path) {
    const auto info = followed_information(path);
    return info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    const auto info = followed_information(path);
    if (!info) {
        return std::nullopt;
    }
    // The two 32-bit halves join: high 1 and low 5 give 4294967301 bytes.
    return (std::uint64_t{info->nFileSizeHigh} << 32) | info->nFileSizeLow;
}

bool path_exists(std::string_view path) {
    return attributes_of(path) != INVALID_FILE_ATTRIBUTES;
}

bool is_existing_file(std::string_view path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace pimbel::platform
