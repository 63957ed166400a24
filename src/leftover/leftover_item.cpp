/*
 * Builds the two kinds of leftover groups from item lists and turns items and groups into JSON
 * objects. A group's size and counts are summed from its items with saturating addition before the
 * items are moved into it. The JSON of a group nests each item's JSON through json_array.
 */
#include "leftover/leftover_item.h"

#include "core/json_array.h"
#include "core/saturating.h"

namespace pimbel::leftover {

namespace {

using core::saturating_add;

std::uint64_t total_size(const std::vector<LeftoverItem>& items) {
    std::uint64_t total = 0;
    for (const auto& item : items) {
        // Saturating, so many huge sizes stop at the largest uint64 instead of wrapping to a small
        // total.
        total = saturating_add(total, item.sizeKb);
    }
    return total;
}

} // namespace

LeftoverReport history_report(std::string_view name, std::string_view uninstalledAt,
                              std::vector<LeftoverItem> items) {
    LeftoverReport report;
    report.id = "hist:" + std::string(name);
    report.kind = "history";
    report.name = name;
    report.uninstalledAt = uninstalledAt;
    report.sizeKb = total_size(items);
    for (const auto& item : items) {
        if (item.kind == kind_reg) {
            report.regCount = saturating_add(report.regCount, item.count);
        } else {
            report.fileCount = saturating_add(report.fileCount, item.count);
        }
    }
    // Moved only after the loop, which still reads the items.
    report.items = std::move(items);
    return report;
}

LeftoverReport shortcuts_report(std::vector<LeftoverItem> items) {
    LeftoverReport report;
    report.id = "shortcuts";
    report.kind = "shortcuts";
    report.name = "无效快捷方式";
    report.sizeKb = total_size(items);
    // Each shortcut adds one file whatever its count field holds, so three items give a fileCount
    // of 3.
    report.fileCount = items.size();
    report.items = std::move(items);
    return report;
}

core::Json to_json(const LeftoverItem& item) {
    core::Json j = core::Json::object();
    j["id"] = item.id;
    j["kind"] = item.kind;
    j["path"] = item.path;
    j["sizeKb"] = item.sizeKb;
    j["count"] = item.count;
    j["confidence"] = item.confidence;
    return j;
}

core::Json to_json(const LeftoverReport& report) {
    core::Json j = core::Json::object();
    j["id"] = report.id;
    j["kind"] = report.kind;
    j["name"] = report.name;
    j["uninstalledAt"] = report.uninstalledAt;
    j["sizeKb"] = report.sizeKb;
    j["fileCount"] = report.fileCount;
    j["regCount"] = report.regCount;
    j["items"] = core::json_array(report.items);
    return j;
}

} // namespace pimbel::leftover
