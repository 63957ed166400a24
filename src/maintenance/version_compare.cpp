/*
 * Turns version texts into lists of numbers and compares them number by number, so "1.10" ranks
 * above "1.9" and every non-digit character only separates numbers.
 */
#include "maintenance/version_compare.h"

#include <algorithm>
#include <limits>

namespace pimbel::maintenance {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// "1.0-beta2" gives 1, 0, 2, and a text without digits gives an empty list.
std::vector<std::uint64_t> version_numbers(std::string_view version) {
    std::vector<std::uint64_t> numbers;
    std::size_t pos = 0;
    while (pos < version.size()) {
        if (!is_digit(version[pos])) {
            ++pos;
            continue;
        }
        std::uint64_t value = 0;
        bool overflow = false;
        for (; pos < version.size() && is_digit(version[pos]); ++pos) {
            const auto digit = static_cast<std::uint64_t>(version[pos] - '0');
            // True exactly when value*10+digit would pass 2^64−1. Once set, it holds for the rest
            // of this run of digits, which is then stored as 0.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                overflow = true;
            }
            value = overflow ? 0 : value * 10 + digit;
        }
        numbers.push_back(value);
    }
    return numbers;
}

// "2.0" against "2" compares [2,0] with [2,0 padded] and is not newer; "1.10" against "1.9" is
// newer because 10 > 9.
bool is_newer_version(std::string_view candidate, std::string_view current) {
    const auto a = version_numbers(candidate);
    const auto b = version_numbers(current);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::uint64_t x = i < a.size() ? a[i] : 0;
        const std::uint64_t y = i < b.size() ? b[i] : 0;
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

} // namespace pimbel::maintenance
