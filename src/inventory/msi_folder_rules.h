// The install folder of a Windows Installer product whose entry names none: the deepest folder
// that holds the key paths of all its installed components. Pure; never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::inventory {

// The folder a component's key path stands for: a file's parent folder, or the folder itself when
// the key path ends in a backslash. None for registry key paths ("01:\Software\…"), texts that are
// not drive paths, and paths in `windows_folder` or below it.
std::optional<std::string> key_path_folder(std::string_view key_path, std::string_view windows_folder);

// The deepest folder that holds every folder (compared without letter case, by whole components),
// as written in the first. None when the list is empty, when that folder is a drive root, or when it
// is one of `shared_roots` or holds one (Program Files itself is no program's folder).
std::optional<std::string> common_install_folder(const std::vector<std::string>& folders,
                                                 const std::vector<std::string>& shared_roots);

} // namespace pimbel::inventory
