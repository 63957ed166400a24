// How one run of PowerShell ended, as the commands classify it. Filled by the Win32 runner; kept
// apart from it so the classification is portable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pimbel::maintenance {

struct PowerShellRun {
    enum class Ending { start_failed, wait_failed, timed_out, exited };
    Ending ending = Ending::exited;
    std::string error;           // start_failed, wait_failed: the system's error text
    std::uint32_t exit_code = 0; // exited
    std::string out;             // exited: standard output as UTF-8, invalid sequences replaced
    std::string err;             // exited: standard error, likewise
};

// Throws CommandError unless the run exited: "无法启动 PowerShell：{error}" when it did not start,
// the command's failure prefix and the error when the wait failed, its timeout text after the limit.
void require_exited(const PowerShellRun& run, std::string_view failure_prefix, std::string_view timeout_text);

} // namespace pimbel::maintenance
