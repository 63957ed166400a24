// Unicode property and lower-case tables generated from the UCD (unicode_tables.cpp), with their lookups.
// Internal to core/text; lookups cannot fail: code points outside every table simply have no property.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace pimbel::core::unicode {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Every stride-th code point from first to last lower-cases to itself plus delta.
struct LowerRun {
    char32_t first;
    char32_t last;
    std::uint8_t stride;
    std::int32_t delta;
};

struct LowerFull {
    char32_t cp;
    std::uint8_t length;
    char32_t mapped[3];
};

// Sorted by first, non-overlapping.
extern const std::span<const CodeRange> white_space_ranges;
extern const std::span<const CodeRange> alphabetic_ranges;
extern const std::span<const CodeRange> numeric_ranges;
extern const std::span<const LowerRun> lower_runs;
// Sorted by cp; disjoint from lower_runs.
extern const std::span<const LowerFull> lower_full;

inline bool in_ranges(std::span<const CodeRange> ranges, char32_t cp) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                               [](char32_t c, const CodeRange& r) { return c < r.first; });
    return it != ranges.begin() && cp <= std::prev(it)->last;
}

// Writes the full lower-case mapping of cp into out and returns its length (1 to 3).
inline std::size_t lower_mapping(char32_t cp, char32_t (&out)[3]) {
    auto run = std::upper_bound(lower_runs.begin(), lower_runs.end(), cp,
                                [](char32_t c, const LowerRun& r) { return c < r.first; });
    if (run != lower_runs.begin()) {
        const LowerRun& r = *std::prev(run);
        if (cp <= r.last && (cp - r.first) % r.stride == 0) {
            out[0] = static_cast<char32_t>(static_cast<std::int32_t>(cp) + r.delta);
            return 1;
        }
    }
    auto full = std::lower_bound(lower_full.begin(), lower_full.end(), cp,
                                 [](const LowerFull& f, char32_t c) { return f.cp < c; });
    if (full != lower_full.end() && full->cp == cp) {
        std::copy_n(full->mapped, full->length, out);
        return full->length;
    }
    out[0] = cp;
    return 1;
}

} // namespace pimbel::core::unicode
