// The name table of the embedded page files: which resource id holds which file of ui/. The build
// writes it as lines "<id>\t<name>"; lines of any other form are skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pimbel::page {

// RCDATA id of the table itself; cmake/ui_assets.cmake writes the same number.
inline constexpr int asset_table_resource_id = 100;

// name (a path below ui/ with forward slashes) -> RCDATA id
std::map<std::string, int, std::less<>> parse_asset_table(std::string_view text);

} // namespace pimbel::page
