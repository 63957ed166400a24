/*
 * Walks a Shell Link file past its header, optional ID list, optional LinkInfo and StringData
 * strings to reach the ExtraData blocks, then looks through those blocks by signature. Every
 * length is checked against the file size before the position moves. Any section that does not fit
 * ends the search with none.
 */
#include "leftover/shortcut_extra_data.h"

#include <array>
#include <cstddef>

namespace pimbel::leftover {

namespace {

// This link flag makes the StringData lengths count two-byte units instead of bytes.
constexpr std::uint32_t is_unicode = 0x80;
// HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation: the StringData fields in
// the order they are stored.
constexpr std::array<std::uint32_t, 5> string_data_flags = {0x4, 0x8, 0x10, 0x20, 0x40};

constexpr std::size_t target_block_size = 0x314;
constexpr std::size_t ansi_field_size = 260;
constexpr std::size_t unicode_field_size = 520;

std::optional<std::size_t> extra_data_offset(const LinkBytes& file) {
    const std::uint32_t flags = file.u32(20);
    // The header takes 76 bytes, and the ID list starts with a 16-bit size that leaves out its own
    // two bytes, hence the added 2.
    std::size_t at = 76;
    if (flags & has_link_target_id_list) {
        if (!file.holds(at, 2)) {
            return std::nullopt;
        }
        at += 2 + std::size_t{file.u16(at)};
    }
    if (flags & has_link_info) {
        if (!file.holds(at, 4)) {
            return std::nullopt;
        }
        const std::size_t size = file.u32(at);
        // LinkInfo's size includes its own 4-byte field, so a smaller value cannot be a real size
        // and would not move the walk forward.
        if (size < 4 || !file.holds(at, size)) {
            return std::nullopt;
        }
        at += size;
    }
    const std::size_t unit = (flags & is_unicode) ? 2 : 1;
    for (const std::uint32_t flag : string_data_flags) {
        if ((flags & flag) == 0) {
            continue;
        }
        if (!file.holds(at, 2)) {
            return std::nullopt;
        }
        // A count of 5 characters spans 10 bytes in a Unicode file and 5 bytes otherwise.
        const std::size_t length = std::size_t{file.u16(at)} * unit;
        if (!file.holds(at + 2, length)) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return at;
}

} // namespace

std::optional<BlockTargets> find_target_block(const LinkBytes& file, std::uint32_t signature) {
    if (file.size() < 76) {
        return std::nullopt;
    }
    auto at = extra_data_offset(file);
    if (!at) {
        return std::nullopt;
    }
    // Every block is at least 8 bytes long, so the walk ends within the file.
    for (std::size_t pos = *at; file.holds(pos, 4);) {
        const std::size_t size = file.u32(pos);
        if (size < 4) {
            return std::nullopt; // the terminal block
        }
        if (size < 8 || !file.holds(pos, size)) {
            return std::nullopt;
        }
        if (file.u32(pos + 4) == signature) {
            // The fields are read at fixed offsets: the ANSI field at byte 8 and the Unicode field
            // right after its 260 bytes, so the block must be exactly 8 + 260 + 520 = 0x314 bytes.
            if (size != target_block_size) {
                return std::nullopt;
            }
            const std::string_view block = file.view().substr(pos, size);
            const std::string_view ansi_field = block.substr(8, ansi_field_size);
            const std::size_t nul = ansi_field.find('\0');
            return BlockTargets{nul == std::string_view::npos ? std::string_view{}
                                                              : ansi_field.substr(0, nul),
                                read_utf16z(block.substr(8 + ansi_field_size, unicode_field_size))};
        }
        pos += size;
    }
    return std::nullopt;
}

} // namespace pimbel::leftover
