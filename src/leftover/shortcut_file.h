// The target path of a .lnk file on disk: the whole file read once, then the byte reader of
// shortcut_target.h with the process environment. None when the file cannot be read.
#pragma once

#include <optional>
#include <string>

namespace pimbel::leftover {

std::optional<std::string> read_shortcut_target(const std::wstring& path);

} // namespace pimbel::leftover
