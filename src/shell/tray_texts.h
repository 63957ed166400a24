// What the notification-area icon says: its tooltip, its menu, and the notifications of a
// background scan and of work that ended while the window was hidden. Pure; never fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_fwd.h"

namespace pimbel::shell {

inline constexpr std::string_view tray_tooltip = "澄岚 PimbelClean";
inline constexpr std::string_view tray_open_text = "打开澄岚";
inline constexpr std::string_view tray_scan_text = "扫描残留";
inline constexpr std::string_view tray_quit_text = "退出";

// A size in KB as the page shows it: whole MB below 1024 MB, GB with one decimal below 100 GB,
// whole GB from there.
std::string page_size_text(double kb);

struct LeftoverSummary {
    std::uint64_t items = 0;
    double size_kb = 0;
};

// Items and their size over the groups that `scan_all_leftovers` answers; anything else counts as
// nothing found.
LeftoverSummary summarize_leftovers(const core::Json& groups);

// "发现 {n} 项残留，共 {size}".
std::string leftovers_found_text(const LeftoverSummary& summary);

enum class WorkKind { uninstall, cleaning };

// The notification for work that ended while the window was hidden, from the command's answer
// message ({"ok":…,"error":…}).
std::string work_ended_text(WorkKind kind, const core::Json& answer);

} // namespace pimbel::shell
