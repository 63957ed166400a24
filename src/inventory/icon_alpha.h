// Icons without an alpha channel of their own (24-bit and older icons) draw with every alpha byte
// left at 0; their transparency is in the mask. Pure; never fails.
#pragma once

#include <cstdint>
#include <vector>

namespace pimbel::inventory {

// True when no pixel of the RGBA picture carries any alpha.
bool lacks_alpha(const std::vector<std::uint8_t>& rgba);

// Sets each pixel's alpha from the mask drawn alone over white (4 bytes a pixel, same size): dark
// mask pixels are the picture and become opaque, light ones stay transparent. A mask of another
// size changes nothing.
void alpha_from_mask(std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& mask);

} // namespace pimbel::inventory
