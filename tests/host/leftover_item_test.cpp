/*
 * Tests the leftover item and report types: their JSON shape, and how history and shortcut reports
 * total the sizes and counts of their items.
 */
#include "core/json.h"
#include "leftover/leftover_item.h"

#include <gtest/gtest.h>

#include <limits>

namespace pimbel::leftover {
namespace {

// Items in the order id, kind, path, size in KB, count, confidence; only kind, size and count vary
// here.
LeftoverItem sized_item(std::string_view kind, std::uint64_t size_kb, std::uint64_t count) {
    return {"fs|C:\\x", std::string(kind), "C:\\x", size_kb, count, "low"};
}

TEST(LeftoverJson, KeepsKeyOrderAndTypes) {
    const LeftoverItem folder{"fs|C:\\Program Files (x86)\\Vendor\\App",
                              "folder",
                              "C:\\Program Files (x86)\\Vendor\\App",
                              18446744073709551615ull,
                              3,
                              "high"};
    EXPECT_EQ(core::dump_compact(to_json(folder)),
              "{\"id\":\"fs|C:\\\\Program Files (x86)\\\\Vendor\\\\App\",\"kind\":\"folder\","
              "\"path\":\"C:\\\\Program Files (x86)\\\\Vendor\\\\App\",\"sizeKb\":18446744073709551615,"
              "\"count\":3,\"confidence\":\"high\"}");

    // An empty shortcut report still writes every key, with zeros, an empty uninstalledAt and an
    // empty items array.
    const LeftoverReport report = shortcuts_report({});
    EXPECT_EQ(core::dump_compact(to_json(report)),
              "{\"id\":\"shortcuts\",\"kind\":\"shortcuts\",\"name\":\"无效快捷方式\",\"uninstalledAt\":\"\","
              "\"sizeKb\":0,\"fileCount\":0,\"regCount\":0,\"items\":[]}");
}

// sizeKb sums every item, 100+0+1 = 101. fileCount sums the counts of the non-registry items, 12+1
// = 13, and regCount takes the count of the reg item, 7.
TEST(LeftoverReports, SumSizesAndCountFilesAndKeys) {
    const LeftoverReport history =
        history_report("WeChat", "2025-03-07T09:05:02Z",
                       {sized_item("folder", 100, 12), sized_item("reg", 0, 7), sized_item("file", 1, 1)});
    EXPECT_EQ(history.id, "hist:WeChat");
    EXPECT_EQ(history.kind, "history");
    EXPECT_EQ(history.name, "WeChat");
    EXPECT_EQ(history.uninstalledAt, "2025-03-07T09:05:02Z");
    EXPECT_EQ(history.sizeKb, 101u);
    EXPECT_EQ(history.fileCount, 13u);
    EXPECT_EQ(history.regCount, 7u);
    EXPECT_EQ(history.items.size(), 3u);

    const LeftoverReport shortcuts = shortcuts_report({sized_item("file", 1, 1), sized_item("file", 4, 1)});
    EXPECT_EQ(shortcuts.sizeKb, 5u);
    EXPECT_EQ(shortcuts.fileCount, 2u);
    EXPECT_EQ(shortcuts.regCount, 0u);

    // Adding 5 to max stays at max instead of wrapping round to 4.
    const auto max = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(history_report("x", "", {sized_item("folder", max, max), sized_item("folder", 5, 5)}).sizeKb,
              max);
}

} // namespace
} // namespace pimbel::leftover
