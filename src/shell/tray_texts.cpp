/*
 * Builds the icon's notification texts from the page's answers, sizing in MB and GB the way the
 * page does and treating malformed JSON as nothing found or a failure.
 */
#include "shell/tray_texts.h"

#include "core/json.h"

#include <cmath>

namespace pimbel::shell {

namespace {

constexpr double kb_per_mb = 1024;
constexpr double mb_per_gb = 1024;

// Half away from zero for the positive sizes here, as the page's Math.round.
long long round_half_up(double value) {
    // For 2.5, floor(3.0) gives 3; for 1023.4, floor(1023.9) gives 1023.
    return static_cast<long long>(std::floor(value + 0.5));
}

} // namespace

std::string page_size_text(double kb) {
    // Zero, negative, NaN and infinite sizes all show as 0 MB.
    const double mb = std::isfinite(kb) && kb > 0 ? kb / kb_per_mb : 0;
    // The switch to GB is decided on the unrounded value, as the page does.
    if (mb < mb_per_gb) {
        return std::to_string(round_half_up(mb)) + " MB";
    }
    const double gb = mb / mb_per_gb;
    if (gb >= 100) {
        return std::to_string(round_half_up(gb)) + " GB";
    }
    // Rounded in tenths: 1.25 GB gives 13 and "1.3 GB"; 99.96 GB gives 1000 and "100.0 GB".
    const long long tenths = round_half_up(gb * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

LeftoverSummary summarize_leftovers(const core::Json& groups) {
    LeftoverSummary summary;
    if (!groups.is_array()) {
        return summary;
    }
    for (const core::Json& group : groups) {
        if (!group.is_object()) {
            continue;
        }
        if (const auto items = group.find("items"); items != group.end() && items->is_array()) {
            // Counts the entries of each group's items array, not the groups; a group without one
            // adds nothing.
            summary.items += items->size();
        }
        if (const auto size = group.find("sizeKb"); size != group.end() && size->is_number()) {
            summary.size_kb += size->get<double>();
        }
    }
    return summary;
}

std::string leftovers_found_text(const LeftoverSummary& summary) {
    return "发现 " + std::to_string(summary.items) + " 项残留，共 " + page_size_text(summary.size_kb);
}

std::string work_ended_text(WorkKind kind, const core::Json& answer) {
    // Success needs an object whose ok reads as true; anything else takes the failure text.
    const bool ok = answer.is_object() && answer.value("ok", false);
    const std::string subject = kind == WorkKind::uninstall ? "卸载" : "残留清理";
    if (ok) {
        return subject + "已结束，打开澄岚查看结果";
    }
    std::string error;
    if (answer.is_object()) {
        if (const auto text = answer.find("error"); text != answer.end() && text->is_string()) {
            error = text->get<std::string>();
        }
    }
    return subject + "失败：" + (error.empty() ? "未知错误" : error);
}

} // namespace pimbel::shell
