// Comparing version texts by their runs of ASCII digits; any other character only separates.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pimbel::maintenance {

// Each maximal run of ASCII digits as a number; a run too large for 64 bits counts as 0.
std::vector<std::uint64_t> version_numbers(std::string_view version);

// Element by element from the left, a missing element counting as 0; equal lists are not newer.
bool is_newer_version(std::string_view candidate, std::string_view current);

} // namespace pimbel::maintenance
