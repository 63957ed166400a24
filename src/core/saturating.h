// Totals that only ever grow: a sum that would wrap stays at the largest value instead.
#pragma once

#include <cstdint>
#include <limits>

namespace pimbel::core {

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

} // namespace pimbel::core
