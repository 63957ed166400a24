// PNG encoding of 8-bit RGBA pixels (colour type 6, no interlace). An empty result means the
// encoder failed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pimbel::core {

// `rgba` holds width * height * 4 bytes, rows from the top.
std::vector<std::uint8_t> encode_png_rgba(int width, int height, std::span<const std::uint8_t> rgba);

} // namespace pimbel::core
