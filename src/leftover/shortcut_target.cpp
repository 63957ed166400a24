#include "leftover/shortcut_target.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/text.h"
#include "leftover/link_bytes.h"
#include "leftover/shortcut_extra_data.h"

namespace pimbel::leftover {

namespace {

constexpr std::uint32_t header_size = 0x4C;
constexpr std::uint32_t has_exp_string = 0x200;
constexpr std::uint32_t has_darwin_id = 0x1000;
constexpr std::size_t id_list_start = 78;
constexpr std::size_t max_id_list_items = 32;
constexpr std::size_t max_component_length = 255;

bool is_printable_ascii(std::uint8_t b) {
    return b >= 0x20 && b <= 0x7E;
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A string of the LinkInfo structure at o + offset; it may run up to the end of the file.
// ansi, when given, decodes an ANSI string that is not plain ASCII; without it such a string is none.
std::optional<std::string> read_link_string(const LinkBytes& file, std::size_t o, std::uint32_t offset,
                                            bool wide, const AnsiDecoder* ansi) {
    if (offset == 0) {
        return std::nullopt;
    }
    const std::size_t start = o + offset;
    if (start >= file.size()) {
        return std::nullopt;
    }
    std::string text;
    if (wide) {
        for (std::size_t a = start; file.holds(a, 2); a += 2) {
            const std::uint16_t unit = file.u16(a);
            if (unit == 0) {
                break;
            }
            // Surrogates are not paired up: each one stands for a broken character.
            const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
            core::append_utf8(text, surrogate ? core::replacement_character : char32_t{unit});
        }
    } else {
        for (std::size_t a = start; a < file.size(); ++a) {
            const std::uint8_t b = file.u8(a);
            if (b == 0) {
                break;
            }
            text.push_back(static_cast<char>(b));
        }
        // Only ASCII reads the same in every code page; the rest needs the system's own.
        const bool ascii = std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
        if (!ascii) {
            if (ansi == nullptr || !*ansi) {
                return std::nullopt;
            }
            auto decoded = (*ansi)(text);
            if (!decoded || decoded->empty()) {
                return std::nullopt;
            }
            text = std::move(*decoded);
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> parse_link_info(const LinkBytes& file, std::size_t o, const core::EnvLookup& env,
                                           const AnsiDecoder* ansi = nullptr) {
    if (!file.holds(o, 4)) {
        return std::nullopt;
    }
    const std::uint32_t info_size = file.u32(o);
    if (info_size < 28 || !file.holds(o, info_size) || (file.u8(o + 8) & 0x1) == 0) {
        return std::nullopt;
    }
    std::uint32_t base_offset = file.u32(o + 16);
    std::uint32_t suffix_offset = file.u32(o + 24);
    bool wide = false;
    if (file.u32(o + 4) >= 0x24) {
        if (!file.holds(o, 32)) {
            return std::nullopt;
        }
        if (const std::uint32_t unicode_base = file.u32(o + 28); unicode_base != 0) {
            if (!file.holds(o, 36)) {
                return std::nullopt;
            }
            base_offset = unicode_base;
            suffix_offset = file.u32(o + 32);
            wide = true;
        }
    }
    auto text = read_link_string(file, o, base_offset, wide, ansi);
    if (!text) {
        return std::nullopt;
    }
    if (const auto suffix = read_link_string(file, o, suffix_offset, wide, ansi)) {
        if (text->back() != '\\') {
            text->push_back('\\');
        }
        text->append(*suffix);
    }
    const std::string_view trimmed = core::trim(*text);
    if (trimmed.size() < 4) {
        return std::nullopt;
    }
    return core::expand_env_refs(trimmed, env);
}

// The first run of printable ASCII in data, after any leading non-printable bytes.
std::string_view first_printable_run(std::string_view data) {
    std::size_t start = 0;
    while (start < data.size() && !is_printable_ascii(static_cast<std::uint8_t>(data[start]))) {
        ++start;
    }
    std::size_t end = start;
    while (end < data.size() && is_printable_ascii(static_cast<std::uint8_t>(data[end]))) {
        ++end;
    }
    return data.substr(start, end - start);
}

bool holds_utf16_form(std::string_view data, std::string_view run) {
    std::string wide;
    wide.reserve(run.size() * 2);
    for (const char c : run) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    // Boyer-Moore keeps a crafted item with many long runs from costing quadratic time.
    const std::boyer_moore_searcher searcher(wide.begin(), wide.end());
    return std::search(data.begin(), data.end(), searcher) != data.end();
}

// The name of a file or folder item: the longest printable ASCII run that the item also stores
// as UTF-16, the earlier one on equal length.
std::optional<std::string_view> entry_name(std::string_view data) {
    std::optional<std::string_view> best;
    std::size_t i = 0;
    while (i < data.size()) {
        if (!is_printable_ascii(static_cast<std::uint8_t>(data[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < data.size() && is_printable_ascii(static_cast<std::uint8_t>(data[end]))) {
            ++end;
        }
        const std::string_view run = data.substr(i, end - i);
        if (run.size() >= 2 && run.size() <= max_component_length && (!best || run.size() > best->size()) &&
            holds_utf16_form(data, run)) {
            best = run;
        }
        i = end;
    }
    return best;
}

// Characters no Windows file name holds: a long name with one of them is not a name the shell wrote.
bool is_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." ||
        core::utf8_to_utf16(name).size() > max_component_length) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
}

// Where the long name starts in a file entry's extension block, by the block's version.
std::optional<std::size_t> long_name_offset(std::uint16_t version) {
    switch (version) {
    case 3:
        return 0x14;
    case 7:
        return 0x26;
    case 8:
        return 0x2A;
    case 9:
        return 0x2E;
    default:
        return std::nullopt;
    }
}

// The Unicode long name that the shell keeps in a file or folder entry's extension block (signature
// 0xBEEF0004); the entry's last two bytes give the offset of its first block. None when there is no
// such block or its name is not a file name.
std::optional<std::string> entry_long_name(std::string_view item) {
    const LinkBytes entry(item);
    if (item.size() < 6) {
        return std::nullopt;
    }
    // A block starts after the size, the type and at least one byte of the entry's own data.
    std::size_t at = entry.u16(item.size() - 2);
    if (at < 4) {
        return std::nullopt;
    }
    while (entry.holds(at, 8)) {
        const std::size_t size = entry.u16(at);
        if (size < 8 || !entry.holds(at, size)) {
            return std::nullopt;
        }
        if (entry.u32(at + 4) == 0xBEEF0004) {
            const auto offset = long_name_offset(entry.u16(at + 2));
            if (!offset || *offset >= size) {
                return std::nullopt;
            }
            auto name = read_utf16z(item.substr(at + *offset, size - *offset));
            if (!name || !is_file_name(*name)) {
                return std::nullopt;
            }
            return name;
        }
        at += size;
    }
    return std::nullopt;
}

struct Component {
    std::string text;
    // Long names are checked where they are read, against the limits of a Windows file name.
    bool long_name = false;
};

// With long_names, a file or folder entry is named by its extension block's long name when it has
// one, and by the ASCII rule otherwise.
std::optional<std::string> parse_id_list(const LinkBytes& file, std::size_t end, bool long_names = false) {
    if (end < id_list_start + 3) {
        return std::nullopt;
    }
    std::size_t n = id_list_start;
    std::optional<std::string> root;
    std::vector<Component> components;
    for (std::size_t i = 0;; ++i) {
        if (!file.holds(n, 2)) {
            return std::nullopt;
        }
        const std::size_t size = file.u16(n);
        if (size == 0) {
            break;
        }
        if (size < 3 || n + size > end || i == max_id_list_items) {
            return std::nullopt;
        }
        const std::uint8_t type = file.u8(n + 2);
        const std::string_view data = file.view().substr(n + 3, size - 3);
        if (type == 0x1F) {
            // The computer or another root folder: it adds nothing to the path.
        } else if (type == 0x23 || type == 0x2F) {
            const std::string_view run = first_printable_run(data);
            if (run.empty()) {
                return std::nullopt;
            }
            if (run.size() >= 2 && is_ascii_letter(run[0]) && run[1] == ':') {
                root = std::string{run[0]} + ":\\";
            } else if (root) {
                components.push_back({std::string(run)});
            } else {
                return std::nullopt;
            }
        } else if (type >= 0x30 && type <= 0x3F) {
            if (auto long_name = long_names ? entry_long_name(file.view().substr(n, size)) : std::nullopt) {
                components.push_back({std::move(*long_name), true});
            } else if (const auto name = entry_name(data)) {
                components.push_back({std::string(*name)});
            } else {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        n += size;
        if (n + 3 > end) {
            break;
        }
    }
    if (!root || components.empty()) {
        return std::nullopt;
    }
    std::string path = *root;
    for (std::size_t k = 0; k < components.size(); ++k) {
        const std::string& c = components[k].text;
        if (!components[k].long_name &&
            (c.find_first_of("\\/") != std::string::npos || c.size() > max_component_length)) {
            return std::nullopt;
        }
        if (k > 0) {
            path.push_back('\\');
        }
        path.append(c);
    }
    return path;
}

// The text of a block's target fields: the Unicode form, or when that is empty the ANSI form.
std::optional<std::string> block_text(const BlockTargets& block, const AnsiDecoder& ansi) {
    if (!block.unicode) {
        return std::nullopt;
    }
    if (!block.unicode->empty()) {
        return block.unicode;
    }
    if (block.ansi.empty()) {
        return std::nullopt;
    }
    if (std::none_of(block.ansi.begin(), block.ansi.end(), [](char c) { return (c & 0x80) != 0; })) {
        return std::string(block.ansi);
    }
    if (!ansi) {
        return std::nullopt;
    }
    auto decoded = ansi(block.ansi);
    if (!decoded || decoded->empty()) {
        return std::nullopt;
    }
    return decoded;
}

ShortcutTarget advertised_target(const AdvertisedTarget& answer) {
    ShortcutTarget target{std::nullopt, true, false};
    if (answer.state == AdvertisedState::installed && !answer.path.empty()) {
        target.path = answer.path;
    }
    target.product_removed = answer.state == AdvertisedState::removed;
    return target;
}

} // namespace

std::optional<std::string> read_shortcut_target(std::string_view bytes, const core::EnvLookup& env) {
    const LinkBytes file(bytes);
    if (file.size() < 76 || file.u32(0) != header_size) {
        return std::nullopt;
    }
    const std::uint32_t flags = file.u32(20);
    if (flags & has_link_target_id_list) {
        if (file.size() < id_list_start) {
            return std::nullopt;
        }
        const std::size_t end = id_list_start + file.u16(76);
        if (flags & has_link_info) {
            if (auto path = parse_link_info(file, end, env)) {
                return path;
            }
        }
        if (end > file.size()) {
            return std::nullopt;
        }
        return parse_id_list(file, end);
    }
    if (flags & has_link_info) {
        return parse_link_info(file, 76, env);
    }
    return std::nullopt;
}

ShortcutTarget read_shortcut(std::string_view bytes, const ShortcutSources& sources) {
    if (auto path = read_shortcut_target(bytes, sources.env)) {
        return {std::move(path)};
    }
    const LinkBytes file(bytes);
    if (file.size() < id_list_start || file.u32(0) != header_size) {
        return {};
    }
    const std::uint32_t flags = file.u32(20);
    // Windows starts an advertised shortcut through Windows Installer, whatever else the file holds.
    if ((flags & has_darwin_id) && sources.advertised) {
        if (const auto block = find_target_block(file, darwin_block_signature)) {
            if (const auto descriptor = block_text(*block, sources.ansi)) {
                return advertised_target(sources.advertised(*descriptor));
            }
        }
    }
    if (flags & has_exp_string) {
        if (const auto block = find_target_block(file, environment_block_signature)) {
            if (const auto text = block_text(*block, sources.ansi)) {
                const std::string_view trimmed = core::trim(*text);
                if (trimmed.size() >= 4) {
                    return {core::expand_env_refs(trimmed, sources.env)};
                }
            }
        }
    }
    const std::size_t end = (flags & has_link_target_id_list) ? id_list_start + file.u16(76) : 76;
    if ((flags & has_link_info) && sources.ansi) {
        if (auto path = parse_link_info(file, end, sources.env, &sources.ansi)) {
            return {std::move(path)};
        }
    }
    if ((flags & has_link_target_id_list) && end <= file.size()) {
        return {parse_id_list(file, end, true)};
    }
    return {};
}

} // namespace pimbel::leftover
