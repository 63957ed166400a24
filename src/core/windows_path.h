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

// False for the empty path and for a path that ends in its prefix or root ("C:\", "\\?\C:\", "C:").
bool path_has_parent(std::string_view path);

// True for the forms the system never resolves against a current folder: a drive letter, a colon and a
// separator ("C:\x"), a network path ("\\server\share"), or a verbatim path ("\\?\..."). "C:" (the
// current folder of drive C:), "C:x", "\x", "x" and "." are not; neither are device paths ("\\.\x").
bool is_fully_qualified(std::string_view path);

} // namespace pimbel::core
