// The virtual origin the page is served from, and which URLs belong to it. Pure functions; a URL
// that is not ours, or names no possible page file, answers false or none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimbel::page {

// No host of that name exists: the web view never leaves the process for it, since every request
// to it is answered from the embedded page files.
inline constexpr std::string_view page_origin = "https://pimbelclean.localhost";

// The pattern under which the runtime hands us every request to the origin.
inline constexpr std::string_view page_request_filter = "https://pimbelclean.localhost/*";

// The URL of an embedded page file.
std::string page_url(std::string_view file);

// True when the URL's scheme and host are the origin's (any letter case) and no port, user or
// other host follows.
bool is_page_origin(std::string_view url);

// The page file a URL of the origin names: the path without its leading slash, query or fragment,
// percent escapes decoded; "/" names `default_file`. None for other origins and for paths with
// empty, "." or ".." segments, backslashes or escapes that do not decode.
std::optional<std::string> page_file_for_url(std::string_view url, std::string_view default_file);

} // namespace pimbel::page
