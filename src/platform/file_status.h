// Questions about a file-system object. Every failure to open or query counts as "no", and so does
// a path holding a NUL, which the system would cut short and so ask about another path.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pimbel::platform {

// True when the path opens (links followed) and is a directory.
bool is_existing_directory(std::string_view path);

// True when the object's metadata can be read (a link counts as itself).
bool path_exists(std::string_view path);

// True when the object's metadata can be read and it is not a directory.
bool is_existing_file(std::string_view path);

// The size in bytes of what the path names, links followed; none when it cannot be opened or queried.
std::optional<std::uint64_t> file_size(std::string_view path);

} // namespace pimbel::platform
