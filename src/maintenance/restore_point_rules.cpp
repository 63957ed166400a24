/*
 * Turns the result of a restore-point run into its success text, or into a CommandError naming the
 * last line of standard error plus a hint for two known causes.
 */
#include "maintenance/restore_point_rules.h"

#include <algorithm>

#include "core/command_error.h"
#include "core/text.h"

namespace pimbel::maintenance {

namespace {

// Lines are split on '\n', with a trailing '\r' dropped, and are returned untrimmed. Empty text,
// or text that is only white space, gives an empty string.
std::string last_non_empty_line(std::string_view text) {
    std::string_view last;
    std::size_t start = 0;
    // The test is <= so the piece after the last '\n' is seen too: for "a\nb", start reaches 2 and
    // "b" is read.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!core::trim(line).empty()) {
            last = line;
        }
        start = end + 1;
    }
    return std::string(last);
}

} // namespace

std::string restore_point_failure(std::string_view standard_error) {
    std::string reason = last_non_empty_line(core::trim(standard_error));
    if (reason.empty()) {
        reason = "未知错误";
    }
    // The lower-cased copy is used only for the English words; the Chinese phrase is searched for
    // in the original text.
    const std::string lower = core::to_lower(reason);
    std::string_view hint;
    // The first matching hint wins, so text containing both "disabled" and "frequency" gets the
    // system-protection hint.
    if (reason.find("系统保护") != std::string::npos || lower.find("disabled") != std::string::npos) {
        hint = "（系统保护未开启，可在「此电脑 → 属性 → 系统保护」中启用）";
    } else if (lower.find("frequency") != std::string::npos) {
        hint = "（系统限制 24 小时内只能创建一次，可在注册表关闭该限制）";
    }
    return "创建还原点失败：" + reason + std::string(hint);
}

std::string restore_point_answer(std::string_view description, const PowerShellRun& run) {
    // Called first, so exit_code is read only for a run that really exited.
    require_exited(run, "创建还原点失败：", "创建还原点超时（超过 120 秒），已跳过");
    if (run.exit_code != 0) {
        // A non-zero exit reports standard error; standard output is not consulted.
        throw core::CommandError(restore_point_failure(run.err));
    }
    return "已创建系统还原点：" + std::string(description);
}

} // namespace pimbel::maintenance
