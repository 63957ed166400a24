// Whole-file reading and writing, and folder creation. Writing goes through a temporary sibling that
// replaces the target only once it is complete and flushed, so a failed or interrupted write leaves
// the old file as it was; failures answer the system error code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace pimbel::platform {

// Writes all bytes to an open file or pipe; fails with the error code of a failed write.
Result<void> write_all(HANDLE file, std::string_view bytes);

// The whole content, or nothing when the file cannot be opened or read.
std::optional<std::string> read_whole_file(const std::wstring& path);

// Fails with the error code of the first failing step; the temporary file is removed again then.
Result<void> write_file_atomically(const std::wstring& path, std::string_view bytes);

// Creates the folder and its missing parents; failures are left for the caller's next step to meet.
void create_folders(const std::wstring& path);

// The user's temporary folder as the system reports it, with its trailing backslash; empty when the
// system cannot tell.
std::wstring temporary_folder();

} // namespace pimbel::platform
