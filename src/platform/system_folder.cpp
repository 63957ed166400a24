/*
 * Builds the full path of a file in the system folder: the folder is read through the
 * growing-buffer loop, ends in exactly one backslash, and gets the name appended; the answer is
 * empty when the folder cannot be read.
 */
#include "platform/system_folder.h"

#include <windows.h>

#include "platform/sized_buffer.h"

namespace pimbel::platform {

std::wstring system_program_path(const std::wstring& file_name) {
    std::wstring folder;
    const auto written = fill_sized(folder, MAX_PATH, [](std::wstring& b) {
        return length_answer(GetSystemDirectoryW(b.data(), static_cast<UINT>(b.size())), b.size());
    });
    if (!written || *written == 0) {
        return {};
    }
    folder.resize(*written);
    if (folder.back() != L'\\') {
        folder += L'\\';
    }
    return folder + file_name;
}

} // namespace pimbel::platform
