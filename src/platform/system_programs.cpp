/*
 * Builds paths of system programs below the system or Windows folder. folder_from reads a folder
 * through the growing-buffer loop and accepts only a drive-qualified one, without its trailing
 * backslash. below() joins a relative name onto that folder, or passes the folder's failure on
 * unchanged.
 */
#include "platform/system_programs.h"

#include <windows.h>

#include "platform/sized_buffer.h"

namespace pimbel::platform {

namespace {

template <typename Get> Result<std::wstring> folder_from(Get get) {
    auto folder = read_sized<std::wstring>(MAX_PATH, [&](std::wstring& buffer) {
        return length_answer(get(buffer.data(), static_cast<UINT>(buffer.size())), buffer.size());
    });
    if (!folder) {
        return Failure{folder.error()};
    }
    // A folder that is not fully qualified would make every program below it depend on the current
    // folder.
    if (folder->size() < 3 || (*folder)[1] != L':' || ((*folder)[2] != L'\\' && (*folder)[2] != L'/')) {
        return Failure{ERROR_PATH_NOT_FOUND};
    }
    // "C:\" becomes "C:", so the one backslash below() adds gives "C:\explorer.exe" rather than a
    // doubled separator.
    if (folder->back() == L'\\') {
        folder->pop_back();
    }
    return folder;
}

Result<std::wstring> below(Result<std::wstring> folder, std::wstring_view relative) {
    if (!folder) {
        return Failure{folder.error()};
    }
    std::wstring path = std::move(folder).value();
    path += L'\\';
    path += relative;
    return path;
}

} // namespace

Result<std::wstring> system_folder() {
    return folder_from([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); });
}

Result<std::wstring> windows_folder() {
    return folder_from([](wchar_t* buffer, UINT size) { return GetSystemWindowsDirectoryW(buffer, size); });
}

Result<std::wstring> system_program(std::wstring_view file_name) {
    return below(system_folder(), file_name);
}

Result<std::wstring> powershell_program() {
    return below(system_folder(), L"WindowsPowerShell\\v1.0\\powershell.exe");
}

Result<std::wstring> explorer_program() {
    return below(windows_folder(), L"explorer.exe");
}

} // namespace pimbel::platform
