// Shell Link (.lnk) files built byte by byte for tests: a header with its flags, ID lists of root,
// volume and file items, and LinkInfo structures with ANSI and Unicode paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::testing::shortcut_bytes {

inline constexpr std::uint32_t id_list_flag = 0x1;
inline constexpr std::uint32_t link_info_flag = 0x2;

inline void put16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

inline std::string header(std::uint32_t flags) {
    std::string b(76, '\0');
    put32(b, 0, 0x4C);
    put32(b, 20, flags);
    return b;
}

inline std::string utf16(std::u16string_view text) {
    std::string b;
    for (const char16_t unit : text) {
        b.push_back(static_cast<char>(unit & 0xFF));
        b.push_back(static_cast<char>(unit >> 8));
    }
    return b;
}

inline std::string utf16(std::string_view ascii) {
    return utf16(std::u16string(ascii.begin(), ascii.end()));
}

inline std::string item(std::uint8_t type, std::string_view data) {
    std::string b(2, '\0');
    put16(b, 0, static_cast<std::uint32_t>(data.size() + 3));
    b.push_back(static_cast<char>(type));
    b.append(data);
    return b;
}

inline std::string computer() {
    return item(0x1F,
                std::string("\x50\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D", 17));
}

inline std::string volume(std::string_view text) {
    return item(0x2F, std::string(text) + std::string(19, '\0'));
}

// A file or folder item as the shell writes one: an ASCII short name, then the long name as UTF-16.
inline std::string entry(std::string_view ascii, std::string_view wide, std::uint8_t type = 0x32) {
    std::string data("\x00\x10\x00\x00\x00\x00\x8A\x5A\x31\x10\x20\x00", 12);
    data.append(ascii);
    data.append(std::string("\x00\x00\x04\x00\xEF\xBE", 6));
    data.append(utf16(wide));
    data.append(2, '\0');
    return item(type, data);
}

inline std::string id_list(const std::vector<std::string>& items) {
    std::string list;
    for (const auto& i : items) {
        list.append(i);
    }
    list.append(2, '\0');
    std::string b(2, '\0');
    put16(b, 0, static_cast<std::uint32_t>(list.size()));
    return b + list;
}

struct LinkInfo {
    std::string base;
    std::string suffix;
    std::optional<std::u16string> wide_base = std::nullopt;
    std::u16string wide_suffix = u"";
    std::uint32_t flags = 0x1;
};

inline std::string link_info(const LinkInfo& info) {
    const bool unicode = info.wide_base.has_value();
    const std::size_t head = unicode ? 0x24 : 0x1C;
    std::string b(head, '\0');
    put32(b, 4, static_cast<std::uint32_t>(head));
    put32(b, 8, info.flags);
    put32(b, 16, static_cast<std::uint32_t>(b.size()));
    b.append(info.base).push_back('\0');
    put32(b, 24, static_cast<std::uint32_t>(b.size()));
    b.append(info.suffix).push_back('\0');
    if (unicode) {
        put32(b, 28, static_cast<std::uint32_t>(b.size()));
        b.append(utf16(*info.wide_base)).append(2, '\0');
        put32(b, 32, static_cast<std::uint32_t>(b.size()));
        b.append(utf16(info.wide_suffix)).append(2, '\0');
    }
    put32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

} // namespace pimbel::testing::shortcut_bytes
