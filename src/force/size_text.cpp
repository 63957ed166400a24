#include "force/size_text.h"

namespace pimbel::force {

namespace {

constexpr std::uint64_t kb_per_mb = 1024;
constexpr std::uint64_t kb_per_gb = 1024 * 1024;

// A division given as its quotient and remainder, rounded to the nearest integer, ties to even.
std::uint64_t rounded_quotient(std::uint64_t quotient, std::uint64_t remainder, std::uint64_t denominator) {
    const std::uint64_t half = denominator / 2; // the denominators are even
    if (remainder > half || (remainder == half && quotient % 2 == 1)) {
        ++quotient;
    }
    return quotient;
}

} // namespace

std::string format_size_kb(std::uint64_t kb) {
    if (kb < kb_per_mb) {
        return std::to_string(kb) + " KB";
    }
    if (kb < kb_per_gb) {
        return std::to_string(rounded_quotient(kb / kb_per_mb, kb % kb_per_mb, kb_per_mb)) + " MB";
    }
    // Tenths of a GB: the remainder times ten stays far below the 64-bit limit.
    const std::uint64_t scaled = (kb % kb_per_gb) * 10;
    const std::uint64_t tenths =
        rounded_quotient(kb / kb_per_gb * 10 + scaled / kb_per_gb, scaled % kb_per_gb, kb_per_gb);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

} // namespace pimbel::force
