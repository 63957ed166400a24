// Manifest texts that point into the package's resources ("ms-resource:AppName") and the indirect
// string Windows resolves them from. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimbel::packaged {

bool is_resource_reference(std::string_view text);

// "@{<full name>?ms-resource://<package name>/Resources/<key>}"; a key that holds a slash is a path
// below "ms-resource://<package name>/" (a leading slash names it from the root). None for a text
// that is no reference or has an empty key.
std::optional<std::string> indirect_resource_source(std::string_view full_name, std::string_view package_name,
                                                    std::string_view text);

} // namespace pimbel::packaged
