/*
 * Checks `format_utc_stamp`, which writes seconds since the Unix epoch as a zero-padded UTC stamp
 * and clamps negative counts to the epoch. Also checks `parse_json_strict`, which yields a value
 * only for text holding exactly one JSON value, with white space allowed around it.
 */
#include "core/strict_json.h"
#include "core/utc_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::core {
namespace {

// Worked values: 946684800 is 10957 days × 86400, which gives 2000-01-01. 1709251199 is the last
// second of a leap day, and 253402300799 is the last second of year 9999.
TEST(UtcStamp, FormatsZeroPaddedUtcAndClampsBeforeEpoch) {
    struct Case {
        std::int64_t seconds;
        const char* stamp;
    };
    const std::vector<Case> cases = {
        {0, "1970-01-01T00:00:00Z"},
        {-1, "1970-01-01T00:00:00Z"},
        {-86400 * 400, "1970-01-01T00:00:00Z"},
        {1741338302, "2025-03-07T09:05:02Z"},
        {1709251199, "2024-02-29T23:59:59Z"},
        {946684800, "2000-01-01T00:00:00Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_utc_stamp(c.seconds), c.stamp) << c.seconds;
    }
}

TEST(StrictJson, AcceptsOneValueWithWhiteSpaceAround) {
    const auto value = parse_json_strict(" \t\r\n{\"a\": [{\"k\": 1}, {\"k\": 2}], \"b\": {\"k\": 3}} \n");
    ASSERT_TRUE(value.has_value());
    // Index 1 of "a" gives k = 2, so array order is kept.
    EXPECT_EQ((*value)["a"][1]["k"], 2);
    EXPECT_EQ((*value)["b"]["k"], 3);
}

// Duplicate keys are rejected at any depth and even with equal values. Trailing text, a second
// value, a byte-order mark, a comment, bad UTF-8, a lone surrogate escape, and empty or blank text
// are also rejected.
TEST(StrictJson, RejectsWhatALenientParserWouldAccept) {
    const std::vector<std::string> texts = {
        "{\"a\": 1, \"a\": 1}",                   // repeated key, same value
        "[{\"x\": {\"a\": true, \"a\": false}}]", // repeated key deep inside
        "{\"a\": {}, \"b\": 2, \"a\": []}",       // repeated after a nested object closed
        "{} x",                                   // text after the value
        "{}{}",                                   // two values
        "\xEF\xBB\xBF{}",                         // byte-order mark
        "{} // note",                             // comment
        "{\"a\": \"\xC3\x28\"}",                  // ill-formed UTF-8 in a string
        "{\"a\": \"\\ud800\"}",                   // unpaired surrogate escape
        "",
        "   ",
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(parse_json_strict(text).has_value()) << text;
    }
}

} // namespace
} // namespace pimbel::core
