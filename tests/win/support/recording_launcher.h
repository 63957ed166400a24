// A launcher that records what the shell commands would start, open or end, and answers as the test
// sets it, so no Explorer, browser or process exit happens in a test.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/launcher.h"

namespace pimbel::testing {

class RecordingLauncher final : public system::Launcher {
public:
    std::vector<std::string> applications; // the full program path of each start
    std::vector<std::string> started;      // the command line of each start
    std::vector<std::pair<std::string, std::string>> executed;
    std::vector<std::chrono::milliseconds> exits;
    // Set: start_process fails with this system error code.
    std::optional<std::uint32_t> start_error;
    std::int64_t execute_answer = 42;

    platform::Result<void> start_process(const std::string& application,
                                         const std::string& command_line) override;
    std::int64_t shell_execute(const std::string& verb, const std::string& file) override;
    void exit_process_after(std::chrono::milliseconds delay) override;
};

} // namespace pimbel::testing
