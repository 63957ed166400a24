#include "platform/module_path.h"

#include <windows.h>

#include "platform/sized_buffer.h"

namespace pimbel::platform {

namespace {

// The longest path the system's file functions accept, in UTF-16 units.
constexpr std::size_t longest_path_units = 32768;

} // namespace

Result<std::wstring> executable_path() {
    // A name that fills the buffer was cut: the answer is the buffer's size, and it grows.
    return read_sized<std::wstring>(
        MAX_PATH,
        [](std::wstring& buffer) {
            const DWORD length =
                GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            return length_answer(length, buffer.size());
        },
        longest_path_units);
}

} // namespace pimbel::platform
