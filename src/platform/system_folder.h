// The full path of a program in the system folder (GetSystemDirectoryW), so system programs are
// never found through the search path or the current folder. Empty when the folder is unknown.
#pragma once

#include <string>

namespace pimbel::platform {

std::wstring system_program_path(const std::wstring& file_name);

} // namespace pimbel::platform
