// The target of a .lnk file on disk: the whole file read once, then the byte reader of
// shortcut_target.h with the process environment, the system's ANSI code page and Windows Installer
// for advertised shortcuts. None when the file cannot be read.
#pragma once

#include <optional>
#include <string>

#include "leftover/shortcut_target.h"

namespace pimbel::leftover {

ShortcutTarget read_shortcut(const std::wstring& path);

// read_shortcut's path alone.
std::optional<std::string> read_shortcut_target(const std::wstring& path);

} // namespace pimbel::leftover
