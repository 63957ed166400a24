// Shell Link (.lnk) files as the shell writes them for a local target, for tests that place real
// shortcuts on disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pimbel::testing {

// A header and a LinkInfo whose ANSI local base path is `target` (ASCII), zero-padded to `size`
// bytes when that is larger.
std::string shortcut_bytes(std::string_view target, std::size_t size = 0);

} // namespace pimbel::testing
