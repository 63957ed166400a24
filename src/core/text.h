// UTF-8/UTF-16 conversion and Unicode-aware trimming, lower-casing and character classes for UTF-8 text.
// Nothing here fails: ill-formed input is repaired with U+FFFD where it has to be decoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pimbel::core {

inline constexpr char32_t replacement_character = U'\uFFFD';

// Each maximal ill-formed subpart of the input becomes one U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
// Each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);
// False when the text holds an unpaired surrogate.
bool is_valid_utf16(std::u16string_view utf16);

// Decodes the code point at pos and moves pos past it. An ill-formed sequence yields U+FFFD and moves pos
// past its maximal ill-formed subpart (at least one byte). pos at or past the end yields U+FFFD and leaves
// pos at the end.
char32_t decode_utf8(std::string_view s, std::size_t& pos);
// Surrogates and values above U+10FFFF are written as U+FFFD.
void append_utf8(std::string& out, char32_t cp);

bool is_white_space(char32_t cp);
bool is_alphabetic(char32_t cp);
// General category Nd, Nl or No.
bool is_numeric(char32_t cp);
bool is_alphanumeric(char32_t cp);

// Removes White_Space code points at both ends; the result views into s.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
// Full lower-case mapping of each code point, without context or language rules (so 'Σ' is always 'σ').
// Ill-formed sequences become U+FFFD.
std::string to_lower(std::string_view s);
// Changes A-Z only; every other byte is kept.
std::string ascii_lower(std::string_view s);
bool starts_with_ascii_ci(std::string_view s, std::string_view prefix);
bool ends_with_ascii_ci(std::string_view s, std::string_view suffix);

} // namespace pimbel::core
