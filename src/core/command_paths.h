// Paths pulled out of registry texts: the last component of a folder path and the executable of a
// command line. Pure; "none" when the text holds no such path.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::core {

// Trims white space, quotation marks and trailing separators, then answers the final name;
// none for a drive, a root or a path ending in "..".
std::optional<std::string> last_path_component(std::string_view path);

// A quoted command gives the quoted text when it ends in ".exe" (any ASCII case); an unquoted one
// gives everything up to the first ".exe" that ends the text or is followed by a blank.
std::optional<std::string> exe_path_from_command(std::string_view command);

// Position just past the first ".exe" (any ASCII case) that ends the text or is followed by a
// blank; none when there is no such occurrence.
std::optional<std::size_t> unquoted_exe_end(std::string_view text);

} // namespace pimbel::core
