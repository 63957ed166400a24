/*
 * Checks the text helpers: UTF-8/UTF-16 conversion, single code point encoding and decoding,
 * Unicode character classes, trimming, full lowercasing and the ASCII-only case helpers.
 * Well-formed text round-trips exactly, and ill-formed input becomes U+FFFD. The ASCII fast paths
 * of the classifiers are compared against the range tables in `unicode_tables`.
 */
#include "core/text.h"
#include "core/unicode_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pimbel::core {
namespace {

// U+FFFD is expected wherever the input is ill-formed.
constexpr char16_t fffd = u'\uFFFD';

// Builds a UTF-16 string from raw code units, so unpaired surrogates can be written, which u""
// literals cannot hold.
std::u16string units(std::initializer_list<char16_t> list) {
    return std::u16string(list);
}

// Covers four-byte sequences as surrogate pairs, the highest code point U+10FFFF as DBFF DFFF, and
// U+FFFD itself as valid text. An embedded NUL is kept, so lengths are not cut at NUL.
TEST(Utf, RoundTripsWellFormedText) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<Case> cases = {
        {"", u""},
        {"plain ascii", u"plain ascii"},
        {"Grüße Ωmega", u"Grüße Ωmega"},
        {"澄岚 卸载", u"澄岚 卸载"},
        {"\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
        {"a\xF0\x9F\x97\x91\xEF\xB8\x8F微b", units({u'a', 0xD83D, 0xDDD1, 0xFE0F, u'微', u'b'})},
        {"\xF4\x8F\xBF\xBF", units({0xDBFF, 0xDFFF})},
        {"\xEF\xBF\xBD", units({fffd})},
        {std::string("nul\0inside", 10), std::u16string(u"nul\0inside", 10)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.utf8;
        EXPECT_TRUE(is_valid_utf16(c.utf16)) << c.utf8;
    }
}

// Covers every scalar value. When the loop reaches D800 it jumps to E000, skipping the surrogate
// block that has no UTF-8 form.
TEST(Utf, EveryScalarValueSurvivesEncodeDecodeAndConversion) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp == 0xD800) {
            cp = 0xE000;
        }
        std::string utf8;
        append_utf8(utf8, cp);
        std::size_t pos = 0;
        ASSERT_EQ(decode_utf8(utf8, pos), cp) << std::hex << static_cast<unsigned>(cp);
        // Decoding must consume exactly the bytes `append_utf8` wrote.
        ASSERT_EQ(pos, utf8.size());
        ASSERT_EQ(utf16_to_utf8(utf8_to_utf16(utf8)), utf8) << std::hex << static_cast<unsigned>(cp);
    }
}

// A high surrogate without a following low one, or a stray low one, each become one U+FFFD, while
// a proper pair next to them still converts. In {D83D, D83D, DE00} the first unit is followed by
// another high surrogate, so it becomes U+FFFD and the pair gives U+1F600.
TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {units({0xD800}), "\xEF\xBF\xBD"},
        {units({u'a', 0xD83D, u'b'}), "a\xEF\xBF\xBD"
                                      "b"},
        {units({u'a', 0xDE00}), "a\xEF\xBF\xBD"},
        {units({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {units({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {units({0xD83D, 0xDE00, 0xDE00}), "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.utf8;
        EXPECT_FALSE(is_valid_utf16(c.utf16)) << c.utf8;
    }
}

// One U+FFFD is written per maximal valid prefix. C0 can start no sequence, so C0 AF gives two. F4
// allows a second byte only up to 8F, so F4 90 80 80 gives four. F0 9F 98 is a valid prefix cut by
// E6, so it gives one, followed by the decoded 澄.
TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<Case> cases = {
        {"\x80", units({fffd})},
        {"a\xFF"
         "b",
         units({u'a', fffd, u'b'})},
        {"\xC0\xAF", units({fffd, fffd})},                     // overlong '/'
        {"\xE0\x80\xAF", units({fffd, fffd, fffd})},           // overlong
        {"\xED\xA0\x80", units({fffd, fffd, fffd})},           // encoded surrogate
        {"\xF4\x90\x80\x80", units({fffd, fffd, fffd, fffd})}, // past U+10FFFF
        {"\xF5\x80", units({fffd, fffd})},
        {"\xE6\xBE", units({fffd})},                        // truncated at the end
        {"\xE6\xBEx", units({fffd, u'x'})},                 // truncated before ASCII
        {"\xF0\x9F\x98\xE6\xBE\x84", units({fffd, u'澄'})}, // truncated before a full sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << ::testing::PrintToString(c.utf8);
    }
}

// Trace: 'a' moves pos to 1. E6 BE is cut by F0, giving FFFD at pos 3. F0 9F 98 80 moves pos to 7,
// and CE A3 to 9. At the end decode returns FFFD and leaves pos at 9.
TEST(Utf, DecodeAdvancesPastEachSequence) {
    const std::string s = "a\xE6\xBE\xF0\x9F\x98\x80\xCE\xA3";
    struct Step {
        char32_t cp;
        std::size_t pos_after;
    };
    const std::vector<Step> steps = {
        {U'a', 1}, {U'\uFFFD', 3}, {U'\U0001F600', 7}, {U'Σ', 9}, {U'\uFFFD', 9}};
    std::size_t pos = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(decode_utf8(s, pos), step.cp);
        EXPECT_EQ(pos, step.pos_after);
    }
}

// Surrogates, values above U+10FFFF and 0xFFFFFFFF each append the three bytes of U+FFFD, keeping
// the existing "x".
TEST(Utf, AppendWritesReplacementForNonScalarValues) {
    for (char32_t cp : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        std::string out = "x";
        append_utf8(out, cp);
        EXPECT_EQ(out, "x\xEF\xBF\xBD") << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(CharClass, MatchesTheCharacterDatabase) {
    struct Case {
        char32_t cp;
        bool white_space;
        bool alphabetic;
        bool numeric;
    };
    const std::vector<Case> cases = {
        {U'a', false, true, false},
        {U'Z', false, true, false},
        {U'7', false, false, true},
        {U'微', false, true, false},
        {U'²', false, false, true},      // No
        {U'Ⅷ', false, true, true},       // Nl, and Alphabetic through Nl
        {U'\u0660', false, false, true}, // Arabic-Indic digit zero
        {U'\U0001D7CE', false, false, true},
        {U'_', false, false, false},
        {U'-', false, false, false},
        {U' ', true, false, false},
        {U'\t', true, false, false},
        {U'。', false, false, false},
        {U'\u0301', false, false, false}, // combining acute: Mn, not Other_Alphabetic
        {U'\u0345', false, true, false},  // combining ypogegrammeni: Mn but Other_Alphabetic
        {U'\u0085', true, false, false},
        {U'\u3000', true, false, false},
        {U'\u200B', false, false, false},
        {U'\uFEFF', false, false, false},
        {U'\U0002A6DF', false, true, false}, // last of CJK extension B
        {U'\U0002A6E0', false, false, false},
        {U'\U0010FFFF', false, false, false},
    };
    for (const auto& c : cases) {
        const auto cp = static_cast<unsigned>(c.cp);
        EXPECT_EQ(is_white_space(c.cp), c.white_space) << std::hex << cp;
        EXPECT_EQ(is_alphabetic(c.cp), c.alphabetic) << std::hex << cp;
        EXPECT_EQ(is_numeric(c.cp), c.numeric) << std::hex << cp;
        // `is_alphanumeric` must equal the union of alphabetic and numeric for every case.
        EXPECT_EQ(is_alphanumeric(c.cp), c.alphabetic || c.numeric) << std::hex << cp;
    }
}

// For each ASCII code point, the predicates must agree with `in_ranges` over their tables.
// `lower_mapping` must give exactly one code point, and `to_lower` of that single byte must encode
// it.
TEST(CharClass, AsciiFastPathsAgreeWithTables) {
    for (char32_t cp = 0; cp < 0x80; ++cp) {
        const auto hex = static_cast<unsigned>(cp);
        EXPECT_EQ(is_white_space(cp), unicode::in_ranges(unicode::white_space_ranges, cp)) << hex;
        EXPECT_EQ(is_alphabetic(cp), unicode::in_ranges(unicode::alphabetic_ranges, cp)) << hex;
        EXPECT_EQ(is_numeric(cp), unicode::in_ranges(unicode::numeric_ranges, cp)) << hex;
        char32_t mapped[3];
        ASSERT_EQ(unicode::lower_mapping(cp, mapped), 1u) << hex;
        std::string expected;
        append_utf8(expected, mapped[0]);
        EXPECT_EQ(to_lower(std::string(1, static_cast<char>(cp))), expected) << hex;
    }
}

// Unicode White_Space is stripped at both ends, including U+3000, NBSP, U+2028 and U+0085, while
// inner spaces stay. Zero-width space and U+FEFF are kept. A lone A0 byte or a truncated E3 80 is
// not decoded as space and stays.
TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {" \t\r\n", ""},
        {" \t abc \r\n", "abc"},
        {"\u3000名字\u3000", "名字"},
        {"\u00A0x\u2003", "x"},
        {"\u2028\u205F\u1680x y\u0085\u202F", "x y"},
        {"a \u3000 b", "a \u3000 b"},
        {"\u3000\u00A0 ", ""},
        {"\u200Bx\u200B", "\u200Bx\u200B"}, // zero-width space is not White_Space
        {" \uFEFFx ", "\uFEFFx"},
        {"x \xA0", "x \xA0"}, // lone continuation byte, not U+00A0
        {"\xA0 x", "\xA0 x"},
        {"x\xE3\x80", "x\xE3\x80"}, // truncated U+3000
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim(c.in), c.out) << ::testing::PrintToString(std::string(c.in));
    }
    const std::string_view s = " \u3000kept ";
    // `trim` returns a view into the input. The leading space is 1 byte and U+3000 is 3 bytes, so
    // the result starts at offset 4.
    EXPECT_EQ(trim(s).data(), s.data() + 4);
}

// İ maps to two code points (i and U+0307), so the output can be longer than the input. ß stays
// unchanged, and the ill-formed byte FF becomes U+FFFD.
TEST(Lower, MapsEachCodePointToItsFullLowerCase) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"Setup ABC-xyz_09", "setup abc-xyz_09"},
        {"İstanbul", "i\u0307stanbul"},
        {"ΣΟΦΟΣ", "σοφοσ"}, // no final-sigma rule
        {"ÀÉÎÕÜÞ Ÿ", "àéîõüþ ÿ"},
        {"ß", "ß"},
        {"ĀāĂăĄ", "āāăăą"}, // alternating case pairs
        {"ǄǅǆǇǈ", "ǆǆǆǉǉ"}, // capital and title case map to the same letter
        {"ПРИВЕТ Ёж", "привет ёж"},
        {"ＡＢＣ ｚ", "ａｂｃ ｚ"},
        {"\u2126\u212A\u212B", "\u03C9k\u00E5"}, // ohm, kelvin, angstrom signs
        {"\U00010400\U00010427", "\U00010428\U0001044F"},
        {"澄岚微软", "澄岚微软"},
        {"😀", "😀"},
        {"A\xFF"
         "B",
         "a\uFFFD"
         "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_lower(c.in), c.out) << c.in;
    }
}

// `ascii_lower` leaves non-ASCII bytes such as À and É as they are and keeps the NUL.
TEST(Ascii, LowersAndComparesOnlyAsciiLetters) {
    EXPECT_EQ(ascii_lower("ÀBC Déf-09"), "Àbc déf-09");
    EXPECT_EQ(ascii_lower(std::string_view("A\0B", 3)), std::string("a\0b", 3));

    struct Case {
        std::string_view s;
        std::string_view affix;
        bool starts;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"Uninstall.EXE", "uninstall", true, false},
        {"Uninstall.EXE", ".exe", false, true},
        {"abc", "ABC", true, true},
        {"abc", "", true, true},
        {"ab", "abc", false, false},
        {"", "a", false, false},
        {"Éa", "éa", false, false}, // only ASCII letters fold
        {"a[b", "A{B", false, false},
    };
    // An empty affix matches both ends, and an affix longer than the string matches neither. '['
    // and '{' differ by 0x20 like a letter pair but are not folded, because only letters fold.
    for (const auto& c : cases) {
        EXPECT_EQ(starts_with_ascii_ci(c.s, c.affix), c.starts) << c.s << " / " << c.affix;
        EXPECT_EQ(ends_with_ascii_ci(c.s, c.affix), c.ends) << c.s << " / " << c.affix;
    }
}

} // namespace
} // namespace pimbel::core
