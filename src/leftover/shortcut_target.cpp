#include "leftover/shortcut_target.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/text.h"

namespace pimbel::leftover {

namespace {

constexpr std::uint32_t header_size = 0x4C;
constexpr std::uint32_t has_link_target_id_list = 0x1;
constexpr std::uint32_t has_link_info = 0x2;
constexpr std::size_t id_list_start = 78;
constexpr std::size_t max_id_list_items = 32;
constexpr std::size_t max_component_length = 255;

// Little-endian reads over the file; callers check the bounds first.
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

bool is_printable_ascii(std::uint8_t b) {
    return b >= 0x20 && b <= 0x7E;
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A string of the LinkInfo structure at o + offset; it may run up to the end of the file.
std::optional<std::string> read_link_string(const LinkBytes& file, std::size_t o, std::uint32_t offset,
                                            bool wide) {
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
            // The ANSI code page is unknown here, so only ASCII can be read faithfully.
            if (b >= 0x80) {
                return std::nullopt;
            }
            text.push_back(static_cast<char>(b));
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> parse_link_info(const LinkBytes& file, std::size_t o, const core::EnvLookup& env) {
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
    auto text = read_link_string(file, o, base_offset, wide);
    if (!text) {
        return std::nullopt;
    }
    if (const auto suffix = read_link_string(file, o, suffix_offset, wide)) {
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

std::optional<std::string> parse_id_list(const LinkBytes& file, std::size_t end) {
    if (end < id_list_start + 3) {
        return std::nullopt;
    }
    std::size_t n = id_list_start;
    std::optional<std::string> root;
    std::vector<std::string_view> components;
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
                components.push_back(run);
            } else {
                return std::nullopt;
            }
        } else if (type >= 0x30 && type <= 0x3F) {
            const auto name = entry_name(data);
            if (!name) {
                return std::nullopt;
            }
            components.push_back(*name);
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
        const std::string_view c = components[k];
        if (c.find_first_of("\\/") != std::string_view::npos || c.size() > max_component_length) {
            return std::nullopt;
        }
        if (k > 0) {
            path.push_back('\\');
        }
        path.append(c);
    }
    return path;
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

} // namespace pimbel::leftover
