// Shell Link (.lnk) files built byte by byte for tests: a header with its flags, ID lists of root,
// volume and file items (with the shell's extension blocks), LinkInfo structures with ANSI and
// Unicode paths, StringData, and the environment-variables and Darwin (installer) data blocks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::testing::shortcut_bytes {

inline constexpr std::uint32_t id_list_flag = 0x1;
inline constexpr std::uint32_t link_info_flag = 0x2;
inline constexpr std::uint32_t has_name_flag = 0x4;
inline constexpr std::uint32_t has_arguments_flag = 0x20;
inline constexpr std::uint32_t unicode_flag = 0x80;
inline constexpr std::uint32_t exp_string_flag = 0x200;
inline constexpr std::uint32_t darwin_flag = 0x1000;

inline void put16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// HeaderSize, the shell link class 00021401-0000-0000-C000-000000000046 (the shell's own loader
// refuses a file without it) and the flags.
inline std::string header(std::uint32_t flags) {
    std::string b(76, '\0');
    put32(b, 0, 0x4C);
    b.replace(4, 16, std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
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

// A file or folder entry as Windows XP and later write one: the entry's own fields, the short name
// in the ANSI code page (NUL-terminated, padded to an even length), then the extension block
// 0xBEEF0004 of the given version (3, 7, 8 or 9) holding the long name in UTF-16. The entry's last two
// bytes, which close the block, give the block's offset in the entry.
inline std::string long_entry(std::string_view short_name, std::u16string_view long_name,
                              std::uint16_t version = 9, std::uint8_t type = 0x32) {
    std::string entry("\0\0\0\0\0\x10\0\0\x8A\x5A\x31\x10\x20\0", 14);
    entry[2] = static_cast<char>(type);
    entry.append(short_name).push_back('\0');
    if (entry.size() % 2 != 0) {
        entry.push_back('\0');
    }
    const std::size_t name_at = version >= 9 ? 0x2E : version >= 8 ? 0x2A : version >= 7 ? 0x26 : 0x14;
    std::string block(name_at, '\0');
    put16(block, 2, version);
    put32(block, 4, 0xBEEF0004);
    put32(block, 8, 0x10315A8A);  // created
    put32(block, 12, 0x10315A8A); // last accessed
    put16(block, 16, static_cast<std::uint32_t>(name_at));
    block.append(utf16(long_name)).append(2, '\0');
    block.append(2, '\0');
    put16(block, 0, static_cast<std::uint32_t>(block.size()));
    put16(block, block.size() - 2, static_cast<std::uint32_t>(entry.size()));
    entry.append(block);
    put16(entry, 0, static_cast<std::uint32_t>(entry.size()));
    return entry;
}

// One StringData field: a character count, then the characters (UTF-16 when wide).
inline std::string string_field(std::u16string_view text, bool wide = true) {
    std::string b(2, '\0');
    put16(b, 0, static_cast<std::uint32_t>(text.size()));
    if (wide) {
        return b + utf16(text);
    }
    for (const char16_t unit : text) {
        b.push_back(static_cast<char>(unit));
    }
    return b;
}

// A data block of 0x314 bytes with TargetAnsi (260 bytes) and TargetUnicode (520 bytes), as the
// environment-variables (0xA0000001) and Darwin (0xA0000006) blocks are laid out.
inline std::string target_block(std::uint32_t signature, std::string_view ansi, std::u16string_view wide) {
    std::string b(0x314, '\0');
    put32(b, 0, 0x314);
    put32(b, 4, signature);
    b.replace(8, ansi.size(), ansi);
    const std::string units = utf16(wide);
    b.replace(268, units.size(), units);
    return b;
}

inline std::string environment_block(std::string_view ansi, std::u16string_view wide) {
    return target_block(0xA0000001, ansi, wide);
}

inline std::string darwin_block(std::string_view ansi, std::u16string_view wide) {
    return target_block(0xA0000006, ansi, wide);
}

// A KnownFolderDataBlock (0xA000000B): a folder id and an offset into the ID list.
inline std::string known_folder_block() {
    std::string b(0x1C, '\x11');
    put32(b, 0, 0x1C);
    put32(b, 4, 0xA000000B);
    return b;
}

// ExtraData: the blocks, then the terminal block.
inline std::string extra_data(const std::vector<std::string>& blocks) {
    std::string b;
    for (const auto& block : blocks) {
        b.append(block);
    }
    return b.append(4, '\0');
}

// A GUID in Windows Installer's compressed form, as Darwin descriptors hold it: each of its four
// 32-bit words (Data1; Data2 and Data3; Data4 in two halves, little-endian) as five base-85 digits,
// lowest first. guid is braced text such as "{6D3F1B52-8A4C-4E0B-9B7A-2C5D1E6F7A80}".
inline std::string compressed_guid(std::string_view guid) {
    static constexpr std::string_view digits =
        "!$%&'()*+,-.0123456789=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{}~";
    const auto hex = [&](std::size_t at, std::size_t count) {
        return static_cast<std::uint32_t>(std::stoul(std::string(guid.substr(at, count)), nullptr, 16));
    };
    // Data4 is stored as bytes: two from the fourth group, six from the fifth.
    const std::array<std::uint32_t, 4> words = {
        hex(1, 8),
        hex(10, 4) | (hex(15, 4) << 16),
        hex(20, 2) | (hex(22, 2) << 8) | (hex(25, 2) << 16) | (hex(27, 2) << 24),
        hex(29, 2) | (hex(31, 2) << 8) | (hex(33, 2) << 16) | (hex(35, 2) << 24),
    };
    std::string out;
    for (std::uint32_t v : words) {
        for (int k = 0; k < 5; ++k) {
            out.push_back(digits[v % 85]);
            v /= 85;
        }
    }
    return out;
}

// A Darwin descriptor naming a product, one of its features and the component to start.
inline std::string darwin_descriptor(std::string_view product, std::string_view feature,
                                     std::string_view component) {
    return compressed_guid(product) + std::string(feature) + ">" + compressed_guid(component);
}

} // namespace pimbel::testing::shortcut_bytes
