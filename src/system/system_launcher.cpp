/*
 * The Launcher used outside tests, held as one process-wide instance. It starts processes through
 * platform::start_process, calls ShellExecuteW directly, and ends the process from a detached
 * timer thread.
 */
#include "system/system_launcher.h"

#include <windows.h>

#include <shellapi.h>

#include <thread>

#include "platform/process_start.h"
#include "platform/wide.h"

namespace pimbel::system {

namespace {

class SystemLauncher final : public Launcher {
public:
    platform::Result<void> start_process(const std::string& application,
                                         const std::string& command_line) override {
        platform::ProcessStart start;
        // Named in full: left empty, the system would search this program's folder first.
        start.application = platform::to_wide(application);
        start.command_line = platform::to_wide(command_line);
        // Not waited for: the handles are only closed.
        const auto started = platform::start_process(start);
        if (!started) {
            // The system error is passed on unchanged, for the caller to turn into text.
            return platform::Failure{started.error()};
        }
        return {};
    }

    std::int64_t shell_execute(const std::string& verb, const std::string& file) override {
        const std::wstring wide_verb = platform::to_wide(verb);
        const std::wstring wide_file = platform::to_wide(file);
        const HINSTANCE result =
            ShellExecuteW(nullptr, wide_verb.c_str(), wide_file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // ShellExecuteW returns a handle-typed value that holds the result code; it goes through
        // INT_PTR so that it can become a number.
        return static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(result));
    }

    void exit_process_after(std::chrono::milliseconds delay) override {
        // Detached, so the caller returns at once; ExitProcess then ends every thread, this one
        // included.
        std::thread([delay] {
            std::this_thread::sleep_for(delay);
            ExitProcess(0);
        }).detach();
    }
};

} // namespace

Launcher& system_launcher() {
    // A function-local static: built once on the first call and shared by every caller for the
    // rest of the process.
    static SystemLauncher launcher;
    return launcher;
}

} // namespace pimbel::system
