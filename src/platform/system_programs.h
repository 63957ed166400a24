// Where the system's own programs are: below the folders the system reports for itself, never found
// through this application's folder, the current folder or PATH, where anyone may have put a
// program of the same name. Failure answers the system error code.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace pimbel::platform {

// The system folder (GetSystemDirectoryW), such as "C:\Windows\System32".
Result<std::wstring> system_folder();

// The shared Windows folder (GetSystemWindowsDirectoryW), such as "C:\Windows"; the per-user folder
// a terminal server may report through GetWindowsDirectoryW is not it.
Result<std::wstring> windows_folder();

// A program of the system folder by its file name: "msiexec.exe", "rundll32.exe", "cmd.exe".
Result<std::wstring> system_program(std::wstring_view file_name);

// The system folder's "WindowsPowerShell\v1.0\powershell.exe".
Result<std::wstring> powershell_program();

// The Windows folder's "explorer.exe".
Result<std::wstring> explorer_program();

} // namespace pimbel::platform
