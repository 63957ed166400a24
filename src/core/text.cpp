/*
 * Converts between UTF-8 and UTF-16 and classifies and lower-cases code points. Trimming,
 * lower-casing and UTF-8 to UTF-16 conversion step through text with decode_utf8, and text is
 * re-encoded with append_utf8, so each direction repairs ill-formed input in one place. ASCII is
 * handled inline; only other code points reach the generated range tables and the lower-case
 * mapping.
 */
#include "core/text.h"

#include "core/unicode_tables.h"

namespace pimbel::core {

namespace {

bool is_high_surrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool is_ascii_upper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
char ascii_lower_char(char c) {
    return is_ascii_upper(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'A' + 'a') : c;
}

// A code point from U+10000 up is split into a surrogate pair: U+1F600 leaves 0xF600, so the units
// are 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Unequal lengths differ at once. Only A-Z are folded, so the bytes of multi-byte UTF-8 characters
// must match exactly.
bool equal_ascii_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

char32_t decode_utf8(std::string_view s, std::size_t& pos) {
    if (pos >= s.size()) {
        pos = s.size();
        return replacement_character;
    }
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // The allowed range of the second byte excludes overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // E0 80 80 would be an overlong U+0000, so after E0 the second byte starts at A0. ED A0 80
        // would be U+D800, so after ED the second byte stops at 9F.
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        // Likewise, F0 8F BF BF would overlong-encode U+FFFF and F4 90 80 80 would be U+110000.
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        // Continuation bytes, C0, C1 and F5 to FF start no valid sequence, so exactly one byte is
        // consumed.
        ++pos;
        return replacement_character;
    }
    std::size_t i = pos + 1;
    for (std::size_t k = 1; k < length; ++k, ++i) {
        // A sequence cut off by the end consumes everything left as one U+FFFD.
        if (i >= s.size()) {
            pos = i;
            return replacement_character;
        }
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < low || b > high) {
            // The offending byte starts the next sequence.
            pos = i;
            return replacement_character;
        }
        // Each continuation adds six bits and the bounds return to 80-BF: E2 82 AC builds 0x2,
        // then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    pos = i;
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || is_high_surrogate(cp) || is_low_surrogate(cp)) {
        cp = replacement_character;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    // Each byte yields at most one UTF-16 unit (a four-byte sequence gives two), so the byte count
    // bounds the size.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80) {
            out.push_back(b);
            ++pos;
        } else {
            append_utf16(out, decode_utf8(utf8, pos));
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t u = utf16[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (is_high_surrogate(u) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            // append_utf8 turns a lone surrogate into U+FFFD.
            append_utf8(out, u);
        }
    }
    return out;
}

bool is_valid_utf16(std::u16string_view utf16) {
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t u = utf16[i];
        // A pair is skipped as one unit. A high surrogate at the end or before anything but a low
        // one, or a low one standing alone, makes the text invalid.
        if (is_high_surrogate(u) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
            ++i;
        } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
            return false;
        }
    }
    return true;
}

bool is_white_space(char32_t cp) {
    if (cp < 0x80) {
        // Besides space, the ASCII white space is tab through carriage return, 0x09 to 0x0D.
        return cp == ' ' || (cp >= '\t' && cp <= '\r');
    }
    return unicode::in_ranges(unicode::white_space_ranges, cp);
}

bool is_alphabetic(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    }
    return unicode::in_ranges(unicode::alphabetic_ranges, cp);
}

bool is_numeric(char32_t cp) {
    if (cp < 0x80) {
        return cp >= '0' && cp <= '9';
    }
    return unicode::in_ranges(unicode::numeric_ranges, cp);
}

bool is_alphanumeric(char32_t cp) {
    return is_alphabetic(cp) || is_numeric(cp);
}

std::string_view trim_start(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!is_white_space(decode_utf8(s, next))) {
            break;
        }
        begin = next;
    }
    return s.substr(begin);
}

std::string_view trim_end(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        // Step back to the lead byte of the last code point (at most three continuation bytes).
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t next = start;
        // Decoding only up to end keeps it from reading past the current end. If the last code
        // point does not finish exactly there, the tail is ill-formed and trimming stops, so a
        // stray continuation byte after "a" is kept.
        const char32_t cp = decode_utf8(s.substr(0, end), next);
        if (next != end || !is_white_space(cp)) {
            break;
        }
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
    return trim_end(trim_start(s));
}

std::string to_lower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    char32_t mapped[3];
    while (pos < s.size()) {
        const char c = s[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            out.push_back(ascii_lower_char(c));
            ++pos;
            continue;
        }
        // Other code points are decoded and their one to three mapped code points are re-encoded.
        // A mapping can lengthen the text, so the reserve is only a starting size.
        const std::size_t length = unicode::lower_mapping(decode_utf8(s, pos), mapped);
        for (std::size_t i = 0; i < length; ++i) {
            append_utf8(out, mapped[i]);
        }
    }
    return out;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = ascii_lower_char(c);
    }
    return out;
}

bool starts_with_ascii_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equal_ascii_ci(s.substr(0, prefix.size()), prefix);
}

bool ends_with_ascii_ci(std::string_view s, std::string_view suffix) {
    // The size check comes first so that s.size() - suffix.size() cannot wrap round.
    return s.size() >= suffix.size() && equal_ascii_ci(s.substr(s.size() - suffix.size()), suffix);
}

} // namespace pimbel::core
