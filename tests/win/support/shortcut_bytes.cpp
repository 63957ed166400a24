/*
 * Builds the bytes of a minimal Shell Link file: a 0x4C-byte header that declares its own size and
 * sets the HasLinkInfo flag, followed by a LinkInfo block whose local base path is the target.
 * Every field is written little-endian by put32 into zero-filled buffers. The result is then
 * zero-padded to the requested size.
 */
#include "support/shortcut_bytes.h"

#include <cstdint>

namespace pimbel::testing {

namespace {

// Overwrites four bytes in place, least significant first: 0x4C at offset 0 gives 4C 00 00 00. The
// string must already be at least at + 4 bytes long.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

std::string shortcut_bytes(std::string_view target, std::size_t size) {
    constexpr std::size_t header_size = 0x4C;
    constexpr std::size_t link_info_header = 0x1C;
    constexpr std::uint32_t has_link_info = 0x2;
    std::string bytes(header_size, '\0');
    put32(bytes, 0, header_size);
    put32(bytes, 20, has_link_info);

    // LinkInfo: its header, the base path, then an empty common path suffix.
    const std::size_t base = link_info_header;
    // Offsets count from the start of LinkInfo. For an 8-character target, the base path is at
    // 0x1C = 28, the suffix at 28 + 8 + 1 = 37, and the block is 38 bytes long.
    const std::size_t suffix = base + target.size() + 1;
    const std::size_t link_info_size = suffix + 1;
    std::string info(link_info_header, '\0');
    put32(info, 0, static_cast<std::uint32_t>(link_info_size));
    put32(info, 4, link_info_header);
    put32(info, 8, 1); // VolumeIDAndLocalBasePath
    put32(info, 16, static_cast<std::uint32_t>(base));
    put32(info, 24, static_cast<std::uint32_t>(suffix));
    info += target;
    info += '\0';
    info += '\0';
    bytes += info;
    // Padding only grows the string; a size at or below the natural length, including the default
    // 0, leaves the bytes unpadded.
    if (bytes.size() < size) {
        bytes.resize(size, '\0');
    }
    return bytes;
}

} // namespace pimbel::testing
