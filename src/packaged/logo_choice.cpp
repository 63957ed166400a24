/*
 * Picks the best-scaled logo file from a folder listing. choose_logo_file splits the lower-cased
 * logo name into stem and extension. scale_of then reads the scale each listed name claims for
 * that stem. The file whose scale is nearest to the wanted one is kept.
 */
#include "packaged/logo_choice.h"

#include <cstdlib>

#include "core/text.h"

namespace pimbel::packaged {

namespace {

// The scale a file name gives the logo, or none when it is another file.
std::optional<int> scale_of(std::string_view file, std::string_view stem, std::string_view extension) {
    // Only the listed name is lower-cased here; stem and extension arrive already lower-cased from
    // choose_logo_file.
    const std::string name = core::ascii_lower(file);
    if (name == std::string(stem) + std::string(extension)) {
        return 100;
    }
    const std::string prefix = std::string(stem) + ".scale-";
    if (!name.starts_with(prefix) || !name.ends_with(extension)) {
        return std::nullopt;
    }
    const std::string_view digits =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - extension.size());
    // At most four digits, so the scale cannot overflow an int; a scale of 0 is refused at the
    // return.
    if (digits.empty() || digits.size() > 4) {
        return std::nullopt;
    }
    int scale = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        scale = scale * 10 + (c - '0');
    }
    return scale > 0 ? std::optional<int>(scale) : std::nullopt;
}

} // namespace

std::optional<std::string> choose_logo_file(std::string_view logo_name,
                                            const std::vector<std::string>& file_names, int wanted) {
    const std::string lower = core::ascii_lower(logo_name);
    // The stem is everything before the last dot of logo_name. With no dot, or a dot as the first
    // character, there is nothing to match and the result is none.
    const std::size_t dot = lower.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return std::nullopt;
    }
    const std::string_view stem = std::string_view(lower).substr(0, dot);
    const std::string_view extension = std::string_view(lower).substr(dot);
    std::optional<std::string> best;
    int best_scale = 0;
    for (const std::string& file : file_names) {
        const auto scale = scale_of(file, stem, extension);
        if (!scale) {
            continue;
        }
        const int distance = std::abs(*scale - wanted);
        const int best_distance = std::abs(best_scale - wanted);
        // For ties with wanted 200, "scale-150" and "scale-250" are both 50 away and 250 wins. The
        // plain name and "scale-100" are both 100 and equally far, so the one listed first stays.
        // The starting best_scale of 0 is never compared while best is empty.
        if (!best || distance < best_distance || (distance == best_distance && *scale > best_scale)) {
            // The name is kept as listed, in its own letter case.
            best = file;
            best_scale = *scale;
        }
    }
    return best;
}

} // namespace pimbel::packaged
