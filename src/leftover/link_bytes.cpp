/*
 * Decodes a NUL-terminated UTF-16LE text from raw link bytes.
 */
#include "leftover/link_bytes.h"

#include "core/text.h"

namespace pimbel::leftover {

std::optional<std::string> read_utf16z(std::string_view bytes) {
    std::u16string units;
    // Two bytes make one unit, low byte first, so 0x41 0x00 gives 'A'. An odd last byte is never
    // read, so a text that ends there has no terminator.
    for (std::size_t a = 0; a + 1 < bytes.size(); a += 2) {
        const auto unit = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[a]) |
                                                (static_cast<std::uint8_t>(bytes[a + 1]) << 8));
        if (unit == 0) {
            if (!core::is_valid_utf16(units)) {
                return std::nullopt;
            }
            return core::utf16_to_utf8(units);
        }
        units.push_back(unit);
    }
    return std::nullopt;
}

} // namespace pimbel::leftover
