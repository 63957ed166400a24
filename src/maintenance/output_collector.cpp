#include "maintenance/output_collector.h"

#include <array>
#include <atomic>
#include <vector>

#include "platform/system_error.h"
#include "platform/wide.h"

namespace pimbel::maintenance {

namespace {

constexpr DWORD pipe_buffer_bytes = 64 * 1024;
// Once the child has ended everything it wrote is already in the pipes; this only bounds the wait
// for a pipe that a process it started keeps open.
constexpr DWORD drain_quiet_ms = 200;

class PipeReader {
public:
    PipeReader(HANDLE pipe, std::string& sink) : pipe_(pipe), sink_(sink), buffer_(pipe_buffer_bytes) {
        event_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        overlapped_.hEvent = event_.get();
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    // A read still pending writes into our buffer: cancel it and wait for it before the buffer goes.
    ~PipeReader() { stop(); }

    bool valid() const { return static_cast<bool>(event_); }
    bool open() const { return open_; }
    HANDLE event() const { return event_.get(); }

    // Starts reads until one is pending or the pipe has ended; false on a read error.
    bool start_read() {
        while (open_) {
            DWORD got = 0;
            if (ReadFile(pipe_, buffer_.data(), pipe_buffer_bytes, &got, &overlapped_)) {
                sink_.append(buffer_.data(), got);
                continue;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING) {
                return end(error);
            }
            pending_ = true;
            return true;
        }
        return true;
    }

    // The pending read has been signalled: takes its bytes and starts the next.
    bool finish_read() {
        pending_ = false;
        DWORD got = 0;
        if (GetOverlappedResult(pipe_, &overlapped_, &got, FALSE)) {
            sink_.append(buffer_.data(), got);
            return start_read();
        }
        return end(GetLastError());
    }

    void stop() {
        if (pending_) {
            CancelIoEx(pipe_, &overlapped_);
            DWORD got = 0;
            if (GetOverlappedResult(pipe_, &overlapped_, &got, TRUE)) {
                sink_.append(buffer_.data(), got);
            }
            pending_ = false;
        }
        open_ = false;
    }

    DWORD error() const { return error_; }

private:
    // A read that did not go on: a broken pipe is the writer's end, anything else a failure.
    bool end(DWORD error) {
        open_ = false;
        if (error == ERROR_BROKEN_PIPE) {
            return true;
        }
        error_ = error;
        return false;
    }

    HANDLE pipe_;
    std::string& sink_;
    std::vector<char> buffer_;
    platform::unique_handle event_;
    OVERLAPPED overlapped_{};
    bool open_ = true;
    bool pending_ = false;
    DWORD error_ = 0;
};

} // namespace

OutputPipe make_output_pipe() {
    static std::atomic<unsigned> counter{0};
    OutputPipe pipe;
    const std::wstring name = L"\\\\.\\pipe\\pimbel-output-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter.fetch_add(1)) + L"-" +
                              std::to_wstring(GetTickCount64());
    // The first instance only: a pipe of that name made by someone else is never read as ours.
    pipe.read.reset(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, pipe_buffer_bytes,
        pipe_buffer_bytes, 0, nullptr));
    if (!pipe.read) {
        pipe.error = platform::last_error_code();
        return pipe;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    pipe.write.reset(
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!pipe.write) {
        pipe.error = platform::last_error_code();
        pipe.read.reset();
    }
    return pipe;
}

CollectedRun collect_until_exit(HANDLE process, HANDLE out_read, HANDLE err_read) {
    CollectedRun run;
    PipeReader out(out_read, run.out);
    PipeReader err(err_read, run.err);
    if (!out.valid() || !err.valid()) {
        run.error = platform::last_error_code();
        return run;
    }
    std::array<PipeReader*, 2> readers = {&out, &err};
    const auto fail = [&](DWORD code) {
        run.error = code;
        return run;
    };
    for (PipeReader* reader : readers) {
        if (!reader->start_read()) {
            return fail(reader->error());
        }
    }
    bool exited = false;
    while (out.open() || err.open() || !exited) {
        std::vector<HANDLE> handles;
        std::vector<PipeReader*> owners;
        for (PipeReader* reader : readers) {
            if (reader->open()) {
                handles.push_back(reader->event());
                owners.push_back(reader);
            }
        }
        if (!exited) {
            handles.push_back(process);
        }
        const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                                  exited ? drain_quiet_ms : INFINITE);
        if (wait == WAIT_TIMEOUT) {
            break; // the child has ended and its pipes stay quiet: a process it started holds them
        }
        if (wait == WAIT_FAILED || wait >= WAIT_OBJECT_0 + handles.size()) {
            return fail(platform::last_error_code());
        }
        const std::size_t index = wait - WAIT_OBJECT_0;
        if (index == owners.size()) {
            exited = true;
        } else if (!owners[index]->finish_read()) {
            return fail(owners[index]->error());
        }
    }
    out.stop();
    err.stop();
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        return fail(platform::last_error_code());
    }
    run.exit_code = code;
    return run;
}

} // namespace pimbel::maintenance
