// Texts for comparing paths of processes and folders: the display form without the verbatim prefix,
// the lower-cased key, and the "strictly below" test. Pure; nothing here fails.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::force {

// "\\?\UNC\server\x" -> "\\server\x"; "\\?\C:\x" -> "C:\x"; anything else unchanged.
std::string display_path(std::string_view path);

// display_path, lower-cased with the full Unicode mapping.
std::string folder_key(std::string_view path);

// True when child lies strictly below parent, after dropping trailing separators from both;
// "c:\app2\x.exe" is not below "c:\app", and a folder is never below itself.
bool is_under(std::string_view child_key, std::string_view parent_key);

} // namespace pimbel::force
