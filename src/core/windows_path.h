// Splits Windows path texts into their components (prefix, root, names) the way Windows path rules
// read them, so that rules can count and compare components. Pure text work; nothing here fails.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace pimbel::core {

enum class PathComponentKind {
    prefix,  // "C:", "\\?\C:", "\\server\share", "\\?\UNC\server\share", "\\.\device", "\\?\name"
    root,    // the separator after a prefix, or the implied root of a network or device prefix
    current, // "." where it is kept: at the start of a relative path, or anywhere in a verbatim path
    parent,  // ".."
    normal,  // a name
};

struct PathComponent {
    PathComponentKind kind;
    std::string_view text; // a view into the parsed path ("\" for an implied root)
};

// Empty names and "." inside ordinary paths are skipped. Verbatim paths ("\\?\") separate only at
// backslashes; every other path at backslashes and forward slashes.
std::vector<PathComponent> path_components(std::string_view path);

// The last component when it is a name; none for a path that ends in a prefix, a root, "." or "..".
std::optional<std::string_view> path_file_name(std::string_view path);

// True for a path that names its drive or share and starts at its root ("C:\x", "\\server\share\x",
// "\\?\C:\x"); false for relative paths, "C:x" and "\x", which depend on the current folder or drive.
bool is_fully_qualified(std::string_view path);

// False for the empty path and for a path that ends in its prefix or root ("C:\", "\\?\C:\", "C:").
bool path_has_parent(std::string_view path);

// The path without the backslashes and forward slashes it ends in ("C:\" becomes "C:").
std::string_view without_trailing_separators(std::string_view path);

} // namespace pimbel::core
