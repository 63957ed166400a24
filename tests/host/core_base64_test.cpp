/*
 * Checks `base64_encode` against fixed pairs covering the empty input, '=' padding for one or two
 * leftover bytes, and the '+' and '/' digits.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pimbel::core {
namespace {

TEST(Base64, EncodesWithStandardAlphabetAndPadding) {
    // The last input holds a NUL byte, so it is built with an explicit length of 4.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF\x00", 4), "+/+/AA=="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64_encode(bytes), text) << text;
    }
}

} // namespace
} // namespace pimbel::core
