// Questions about a file-system object that follow links to their target. Every failure to open
// or query counts as "no".
#pragma once

#include <string_view>

namespace pimbel::platform {

// True when the path opens (links followed) and is a directory.
bool is_existing_directory(std::string_view path);

} // namespace pimbel::platform
