#include "platform/captured_run.h"

#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/system_error.h"

namespace pimbel::platform {

namespace {

using Ended = std::variant<CapturedOutput, WaitFailed>;

// Everything the waiting threads use; shared, so a caller that stopped waiting may leave first.
struct Waiting {
    unique_handle process;
    unique_handle out;
    unique_handle err;
    std::string err_bytes;
    std::thread err_reader; // joined by the waiting thread
    std::promise<Ended> ended;
};

void drain(HANDLE pipe, std::string& sink) noexcept {
    try {
        char buffer[65536];
        DWORD got = 0;
        while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            sink.append(buffer, got);
        }
    } catch (...) {
        // Out of memory: the rest is not kept, and the pipe is left to close with the child.
    }
}

Ended finish(Waiting& waiting) noexcept {
    CapturedOutput output;
    drain(waiting.out.get(), output.out);
    waiting.err_reader.join();
    output.err = std::move(waiting.err_bytes);
    DWORD code = 0;
    if (WaitForSingleObject(waiting.process.get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(waiting.process.get(), &code)) {
        return WaitFailed{last_error_code()};
    }
    output.exit_code = code;
    return output;
}

} // namespace

CapturedRun run_captured(ProcessStart start, std::optional<std::chrono::milliseconds> limit) {
    auto waiting = std::make_shared<Waiting>();
    unique_handle out_write, err_write;
    if (!CreatePipe(waiting->out.put(), out_write.put(), nullptr, 0) ||
        !CreatePipe(waiting->err.put(), err_write.put(), nullptr, 0)) {
        return StartFailed{last_error_code()};
    }
    // Standard input reads as the null device: a child that reads it ends its input at once instead
    // of waiting on whatever the parent's input is.
    const unique_file nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    if (!nothing) {
        return StartFailed{last_error_code()};
    }
    start.std_handles = StandardHandles{nothing.get(), out_write.get(), err_write.get()};
    // Nobody would resume it.
    start.suspended = false;
    auto started = start_process(start);
    if (!started) {
        return StartFailed{started.error()};
    }
    waiting->process = std::move(started->process);
    // Only the child holds the writing ends now, so the reads end when it does.
    out_write.reset();
    err_write.reset();

    std::future<Ended> ended = waiting->ended.get_future();
    // A thread that cannot be created leaves the child running, like a passed time limit.
    try {
        waiting->err_reader = std::thread([waiting] { drain(waiting->err.get(), waiting->err_bytes); });
        try {
            std::thread([waiting] { waiting->ended.set_value(finish(*waiting)); }).detach();
        } catch (const std::system_error&) {
            waiting->err_reader.detach();
            throw;
        }
    } catch (const std::system_error&) {
        return WaitFailed{ERROR_NOT_ENOUGH_MEMORY};
    }

    if (limit && ended.wait_for(*limit) != std::future_status::ready) {
        return TimedOut{};
    }
    return std::visit([](auto&& value) -> CapturedRun { return std::move(value); }, ended.get());
}

} // namespace pimbel::platform
