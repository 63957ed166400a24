/*
 * Encodes into memory through stb_image_write: the sink lambda appends each chunk the encoder
 * emits to the vector passed as its context. Bad dimensions or a buffer of the wrong size return
 * empty before encoding, and a failed encode clears any partial output.
 */
#include "core/png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace pimbel::core {

std::vector<std::uint8_t> encode_png_rgba(int width, int height, std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> png;
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        return png;
    }
    const auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(sink, &png, width, height, 4, rgba.data(), width * 4) == 0) {
        png.clear();
    }
    return png;
}

} // namespace pimbel::core
