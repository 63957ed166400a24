// The canonical form of a path: the final path of the object it opens (links and junctions resolved,
// actual letter case, no "." or ".."), in verbatim form. Failure answers the system error code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::platform {

struct FinalPath {
    std::string path;        // "\\?\C:\Program Files\App"; empty on failure
    std::uint32_t error = 0; // the system error code when the path could not be resolved
    bool ok() const { return error == 0; }
};

// Opens the path with backup semantics (so folders open too) and asks for the handle's final path.
// A path holding a NUL character is refused as an invalid name instead of being cut short, and so is
// a path that is not fully qualified ("C:", "Vendor\App"), which would name whatever the current
// folder happens to be.
FinalPath canonical_path(std::string_view path);

// The final path of an open handle; none with the thread's last error set when it cannot be had.
std::optional<std::wstring> handle_final_path(HANDLE handle);

} // namespace pimbel::platform
