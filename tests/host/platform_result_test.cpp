// The result type's two sides stay apart even when they share a type, and reading the side a result
// does not hold fails loudly instead of answering garbage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "platform/result.h"

namespace pimbel::platform {
namespace {

Result<std::string, std::string> named(bool found) {
    if (!found) {
        return Failure{"not found"};
    }
    return std::string("value");
}

TEST(Result, ValueAndReasonOfOneTypeStayApart) {
    const auto hit = named(true);
    ASSERT_TRUE(hit.ok());
    EXPECT_EQ(*hit, "value");
    EXPECT_THROW((void)hit.error(), std::bad_variant_access);

    const auto miss = named(false);
    ASSERT_FALSE(miss);
    EXPECT_EQ(miss.error(), "not found");
    EXPECT_THROW((void)miss.value(), std::bad_variant_access);
}

TEST(Result, CodesConvertAndOwnersMove) {
    // Windows error constants are plain ints or longs; the default reason is the 32-bit code.
    const Result<std::unique_ptr<int>> failed = Failure{5L};
    EXPECT_EQ(failed.error(), 5u);

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    const std::unique_ptr<int> taken = std::move(owned).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);
}

TEST(Result, StepsWithoutValue) {
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_THROW((void)done.error(), std::bad_variant_access);

    Result<void> step = Failure{32};
    ASSERT_FALSE(step);
    EXPECT_EQ(step.error(), 32u);
    step = {};
    EXPECT_TRUE(step.ok());
}

} // namespace
} // namespace pimbel::platform
