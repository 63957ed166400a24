/*
 * Parses the build's asset name table, one line at a time, into a map from file name to resource
 * id.
 */
#include "page/asset_table.h"

#include <charconv>

namespace pimbel::page {

std::map<std::string, int, std::less<>> parse_asset_table(std::string_view text) {
    std::map<std::string, int, std::less<>> table;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t tab = line.find('\t');
        // Skips lines with no tab or nothing after it, so an empty name is never stored.
        if (tab == std::string_view::npos || tab + 1 == line.size()) {
            continue;
        }
        int id = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + tab, id);
        // The id must be the whole text before the tab and positive, so "12x\tapp.js", "0\tapp.js"
        // and "-3\tapp.js" are skipped. A name listed twice keeps its first id, because emplace
        // never overwrites.
        if (error != std::errc() || rest != line.data() + tab || id <= 0) {
            continue;
        }
        table.emplace(std::string(line.substr(tab + 1)), id);
    }
    return table;
}

} // namespace pimbel::page
