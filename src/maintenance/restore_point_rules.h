// What create_restore_point answers for each way PowerShell ended. Failures throw CommandError with
// the user's text.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "maintenance/powershell_run.h"

namespace pimbel::maintenance {

inline constexpr std::string_view default_restore_description = "澄岚 清理残留前";
inline constexpr std::chrono::seconds restore_point_limit{120};
inline constexpr std::string_view not_elevated_text =
    "需要管理员权限才能创建还原点（可点击标题栏徽标提权重启）";

// "创建还原点失败：" with the last non-empty line of standard error and a hint when one fits.
std::string restore_point_failure(std::string_view standard_error);

// The success text for the description as received, or throws.
std::string restore_point_answer(std::string_view description, const PowerShellRun& run);

} // namespace pimbel::maintenance
