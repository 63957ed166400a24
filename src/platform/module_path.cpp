#include "platform/module_path.h"

#include <windows.h>

namespace pimbel::platform {

Result<std::wstring> executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return Failure{GetLastError()};
        }
        // A full buffer means the name was cut: grow and ask again.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) {
            return Failure{ERROR_INSUFFICIENT_BUFFER};
        }
        path.resize(path.size() * 2);
    }
}

} // namespace pimbel::platform
