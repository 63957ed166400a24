// The canonical form of a path: the final path of the object it opens (links and junctions resolved,
// actual letter case, no "." or ".."), in verbatim form. Failure answers the system error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/result.h"

namespace pimbel::platform {

// Opens the path with backup semantics (so folders open too) and asks for the handle's final path,
// such as "\\?\C:\Program Files\App". A path holding a NUL character is refused as an invalid name
// instead of being cut short, and so is a path that is not fully qualified ("C:", "Vendor\App"),
// which would name whatever the current folder happens to be.
Result<std::string> canonical_path(std::string_view path);

// The path as given, made full the way the system reads it ("." and ".." and trailing dots and
// blanks removed, short names written long where they exist) but with links left as they are:
// "C:\Windows\Installer" stays itself even when it is a junction to another drive. Refused like
// canonical_path for a NUL or a path that is not fully qualified.
Result<std::string> full_path_as_given(std::string_view path);

// The final path of an open handle.
Result<std::wstring> handle_final_path(HANDLE handle);

} // namespace pimbel::platform
