/*
 * Checks the tray's texts: sizes formatted as the page shows them, the leftover notification built
 * from the scan's group list, and the message when an uninstall or cleaning ends.
 */
#include "core/json.h"
#include "shell/tray_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace pimbel::shell {
namespace {

using core::Json;

TEST(TrayTexts, SizesAsThePageShowsThem) {
    struct Case {
        double kb;
        const char* text;
    };
    // Sizes round to whole MB, with 512 KB already giving 1 MB and negatives clamped to 0. GB
    // starts at 1048576 KB, judged on the unrounded value, with one decimal below 100 GB.
    const std::vector<Case> cases = {
        {0, "0 MB"},
        {-5, "0 MB"},
        {511, "0 MB"},
        {512, "1 MB"},
        {1024 * 35.4, "35 MB"},
        {1024 * 1023.6, "1024 MB"}, // the switch to GB looks at the unrounded value
        {1024 * 1024, "1.0 GB"},
        {1024 * 1024 * 1.55, "1.6 GB"},
        {1024 * 1024 * 99.94, "99.9 GB"},
        {1024.0 * 1024 * 100, "100 GB"},
        {1024.0 * 1024 * 250.5, "251 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page_size_text(c.kb), c.text) << c.kb;
    }
}

TEST(TrayTexts, LeftoverNotificationCountsItemsOverGroups) {
    // Items are counted across groups and sizeKb is summed: 204804 KB is about 200.004 MB, shown
    // as 200 MB.
    const Json groups = Json::parse(R"([
        {"id":"hist:A","kind":"history","sizeKb":204800,"items":[{"id":"1"},{"id":"2"}]},
        {"id":"shortcuts","kind":"shortcuts","sizeKb":4,"items":[{"id":"3"}]}
    ])");
    const LeftoverSummary summary = summarize_leftovers(groups);
    EXPECT_EQ(summary.items, 3u);
    EXPECT_EQ(leftovers_found_text(summary), "发现 3 项残留，共 200 MB");
    EXPECT_EQ(summarize_leftovers(Json::array()).items, 0u);
    // Input that is not an array, groups whose items is not an array, and non-object groups all
    // count zero items.
    EXPECT_EQ(summarize_leftovers(Json::parse(R"({"items":[1]})")).items, 0u);
    EXPECT_EQ(summarize_leftovers(Json::parse(R"([{"items":"x","sizeKb":"1"}, 7])")).items, 0u);
}

TEST(TrayTexts, WorkEndedFromTheAnswer) {
    // ok true gives the kind's ended text; ok false puts the answer's error text after the kind's
    // failure prefix.
    EXPECT_EQ(work_ended_text(WorkKind::uninstall, Json::parse(R"({"id":3,"ok":true,"result":{}})")),
              "卸载已结束，打开澄岚查看结果");
    EXPECT_EQ(work_ended_text(WorkKind::cleaning, Json::parse(R"({"id":3,"ok":false,"error":"拒绝访问。"})")),
              "残留清理失败：拒绝访问。");
    // A null answer falls back to the unknown-error text.
    EXPECT_EQ(work_ended_text(WorkKind::cleaning, Json()), "残留清理失败：未知错误");
}

} // namespace
} // namespace pimbel::shell
