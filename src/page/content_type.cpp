/*
 * Maps an asset name to a content type by the first table extension the name ends with, ignoring
 * ASCII letter case.
 */
#include "page/content_type.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace pimbel::page {

std::string_view content_type_for(std::string_view asset_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> types = {{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
    }};
    // The first match wins. "app.mjs" also ends in ".js", but both give the same type. Only the
    // name's end is compared, so "x.png.txt" is served as text/plain.
    for (const auto& [extension, type] : types) {
        if (core::ends_with_ascii_ci(asset_name, extension)) {
            return type;
        }
    }
    return "application/octet-stream";
}

} // namespace pimbel::page
