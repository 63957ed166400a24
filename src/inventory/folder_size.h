// What a program's install folder really occupies. Never fails: unreadable parts count as absent.
#pragma once

#include <cstdint>
#include <string_view>

namespace pimbel::inventory {

// Files more than this many levels below the install folder are not counted (its own entries are
// level 1).
inline constexpr int SIZE_WALK_DEPTH = 24;

// Total bytes of the files below `folder`, links not followed; 0 for a drive root or a folder that
// is not an existing directory. The sum saturates instead of wrapping.
std::uint64_t folder_size_bytes(std::string_view folder);

} // namespace pimbel::inventory
