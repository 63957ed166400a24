#include "inventory/icon_alpha.h"

namespace pimbel::inventory {

bool lacks_alpha(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) {
            return false;
        }
    }
    return true;
}

void alpha_from_mask(std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& mask) {
    if (mask.size() != rgba.size()) {
        return;
    }
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The mask is black or white; its first channel is enough to tell them apart.
        rgba[i + 3] = mask[i] < 0x80 ? 0xFF : 0x00;
    }
}

} // namespace pimbel::inventory
