// An uninstaller and every process it starts, at any depth, held in one job object whose completion
// port tells when the last of them has ended. Uninstallers often copy themselves to the temporary
// folder, start the copy and exit at once: only the job shows when the work is really done. Failures
// answer the system error code.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace pimbel::uninstall {

class UninstallJob {
public:
    // A job with its completion port; the processes are not ended when it is closed.
    static platform::Result<UninstallJob> create();

    HANDLE handle() const noexcept { return job_.get(); }

    // Waits until no process of the job is active. Once `first` has ended and `entry_gone` answers
    // true, waits at most `grace` more and leaves what still runs (a farewell page, a program the
    // uninstaller opened) running. Answers the exit code of `first`.
    platform::Result<DWORD> wait(HANDLE first, const std::function<bool()>& entry_gone,
                                 std::chrono::milliseconds grace) const;

private:
    platform::unique_handle job_;
    platform::unique_handle port_;
};

} // namespace pimbel::uninstall
