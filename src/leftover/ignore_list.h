// The user's ignore list applied to finished leftover items. Pure; never fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pimbel::leftover {

// True when the path equals an entry or lies below it, compared after trimming, turning '/' into
// '\', dropping trailing '\' and lower-casing both sides. Empty paths and entries never match.
bool is_ignored(std::string_view path, const std::vector<std::string>& ignore_list);

} // namespace pimbel::leftover
