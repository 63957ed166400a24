// Bounds-checked little-endian reads over the bytes of a Shell Link (.lnk) file, shared by the parts
// of the shortcut reader. Callers ask holds() before every read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::leftover {

// Flags of the header's LinkFlags field that tell which optional structures follow it.
inline constexpr std::uint32_t has_link_target_id_list = 0x1;
inline constexpr std::uint32_t has_link_info = 0x2;

class LinkBytes {
public:
    explicit LinkBytes(std::string_view bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::string_view view() const { return bytes_; }

    // True when [offset, offset + length) lies within the file.
    bool holds(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    std::uint8_t u8(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(u8(at) | (u8(at + 1) << 8)); }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }

private:
    std::string_view bytes_;
};

// A NUL-terminated UTF-16LE text in bytes, decoded to UTF-8. None when no NUL ends it within the
// bytes or when it holds an unpaired surrogate: a path with a replacement character in it would
// name another file. An empty text is an empty string.
std::optional<std::string> read_utf16z(std::string_view bytes);

} // namespace pimbel::leftover
