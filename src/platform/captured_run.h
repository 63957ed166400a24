// Running a program with both standard outputs captured and standard input not connected (it reads
// as the null device), waited for with or without a time limit. The outputs are read side by side,
// so a child that fills one pipe while the other is being read never blocks. A child still running
// at the time limit is left running; its waiting thread finishes on its own when its outputs close.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/process_start.h"

namespace pimbel::platform {

struct CapturedOutput {
    std::uint32_t exit_code = 0;
    std::string out; // raw bytes of standard output
    std::string err; // raw bytes of standard error
};

struct StartFailed {
    std::uint32_t error = 0;
};
struct WaitFailed {
    std::uint32_t error = 0;
};
struct TimedOut {};

using CapturedRun = std::variant<CapturedOutput, TimedOut, StartFailed, WaitFailed>;

// `start.std_handles` is replaced by the pipes, and the child is never left suspended. No limit: waits as
// long as the child runs. The outputs end when every process holding them has ended, so a child's own
// children that inherited them extend the wait.
[[nodiscard]] CapturedRun run_captured(ProcessStart start, std::optional<std::chrono::milliseconds> limit);

} // namespace pimbel::platform
