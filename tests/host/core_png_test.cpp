// PNG encoding used for icon data URLs.
#include <gtest/gtest.h>

#include "core/png.h"

namespace pimbel::core {
namespace {

TEST(Png, RgbaHeaderAndSizeChecks) {
    const std::vector<std::uint8_t> pixels(16 * 16 * 4, 0x80);
    const auto png = encode_png_rgba(16, 16, pixels);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // IHDR: width 16, height 16, 8 bits, colour type 6, no interlace.
    EXPECT_EQ(png[19], 16);
    EXPECT_EQ(png[23], 16);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6);
    EXPECT_EQ(png[28], 0);
    EXPECT_TRUE(encode_png_rgba(16, 15, pixels).empty());
    EXPECT_TRUE(encode_png_rgba(0, 0, {}).empty());
}

} // namespace
} // namespace pimbel::core
