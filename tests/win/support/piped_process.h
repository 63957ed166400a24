// A child process whose standard input and output are pipes held by the test, for talking to a
// line-based program. Any failure to start or to write aborts the test program.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_handle.h"

namespace pimbel::testing {

class PipedProcess {
public:
    // Standard error is shared with the test, so the child's complaints show in its log.
    explicit PipedProcess(const std::wstring& command_line);
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;
    // Closes the input and waits for the child to end.
    ~PipedProcess();

    void write(std::string_view bytes);
    // The next line of output without its line feed; none once the output has ended.
    std::optional<std::string> read_line();
    // Signals end of input.
    void close_input();
    // Waits for the child to end and answers its exit code.
    DWORD wait();

private:
    platform::unique_handle input_;
    platform::unique_handle output_;
    platform::unique_handle process_;
    std::string buffered_;
};

} // namespace pimbel::testing
