// The content type an embedded page file is served with, chosen by its extension (any letter
// case); unknown extensions are served as application/octet-stream.
#pragma once

#include <string_view>

namespace pimbel::page {

std::string_view content_type_for(std::string_view asset_name);

} // namespace pimbel::page
