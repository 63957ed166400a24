/*
 * A test double that appends each request to its public vectors and answers from the fields the
 * test sets; nothing is started, opened or ended.
 */
#include "support/recording_launcher.h"

namespace pimbel::testing {

platform::Result<void> RecordingLauncher::start_process(const std::string& application,
                                                        const std::string& command_line) {
    // Recorded before the failure check, so a start the test makes fail still shows up.
    applications.push_back(application);
    started.push_back(command_line);
    if (start_error) {
        return platform::Failure{*start_error};
    }
    return {};
}

std::int64_t RecordingLauncher::shell_execute(const std::string& verb, const std::string& file) {
    executed.emplace_back(verb, file);
    return execute_answer;
}

void RecordingLauncher::exit_process_after(std::chrono::milliseconds delay) {
    exits.push_back(delay);
}

} // namespace pimbel::testing
