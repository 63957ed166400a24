/*
 * Connects a child's standard input and output to two anonymous pipes, and the constructor keeps
 * the test's ends. write pushes into input_, and read_line splits what comes from output_ into
 * lines through buffered_. The destructor closes the input before waiting, so a child that reads
 * to the end of its input can finish.
 */
#include "support/piped_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/process_start.h"
#include "support/sandbox.h"

namespace pimbel::testing {

using platform::unique_handle;

PipedProcess::PipedProcess(const std::wstring& command_line) {
    // These hold the child's ends only until the constructor returns; if they stayed open, the
    // test itself would keep the output pipe's write end and ReadFile would never report its end.
    unique_handle child_input, child_output;
    if (!CreatePipe(child_input.put(), input_.put(), nullptr, 0) ||
        !CreatePipe(output_.put(), child_output.put(), nullptr, 0)) {
        setup_failed("cannot make the pipes for", command_line, GetLastError());
    }
    platform::ProcessStart start;
    start.command_line = command_line;
    start.std_handles =
        platform::StandardHandles{child_input.get(), child_output.get(), GetStdHandle(STD_ERROR_HANDLE)};
    auto started = platform::start_process(start);
    if (!started) {
        std::fprintf(stderr, "cannot start child process (error %u)\n",
                     static_cast<unsigned>(started.error()));
        std::abort();
    }
    process_ = std::move(started->process);
}

PipedProcess::~PipedProcess() {
    close_input();
    wait();
}

void PipedProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // At most 1 MiB goes in each call; a partial write is taken off the front and the rest is
        // sent on the next turn.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!input_ || !WriteFile(input_.get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
            std::fprintf(stderr, "cannot write to child process (error %lu)\n", GetLastError());
            std::abort();
        }
        bytes.remove_prefix(written);
    }
}

std::optional<std::string> PipedProcess::read_line() {
    for (;;) {
        // For example, buffered "a\nb" gives "a" and keeps "b"; a carriage return before the line
        // feed stays in the line.
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        char chunk[65536];
        DWORD got = 0;
        if (!ReadFile(output_.get(), chunk, sizeof chunk, &got, nullptr) || got == 0) {
            if (buffered_.empty()) {
                return std::nullopt;
            }
            // Output that ends without a line feed still comes back as a last line, then nullopt
            // on the next call.
            return std::exchange(buffered_, std::string());
        }
        buffered_.append(chunk, got);
    }
}

void PipedProcess::close_input() {
    input_.reset();
}

DWORD PipedProcess::wait() {
    WaitForSingleObject(process_.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

} // namespace pimbel::testing
