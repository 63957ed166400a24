#include "uninstall/installer_mutex.h"

#include <windows.h>

#include "platform/unique_handle.h"

namespace pimbel::uninstall {

namespace {

constexpr const wchar_t* execute_mutex = L"Global\\_MSIExecute";

platform::unique_handle open_execute_mutex() {
    return platform::unique_handle(OpenMutexW(SYNCHRONIZE, FALSE, execute_mutex));
}

// Takes the mutex within `timeout` and gives it back at once: held only for that instant, it
// never keeps an installation from starting. False when it stayed held.
bool passes(HANDLE mutex, DWORD timeout) {
    const DWORD waited = WaitForSingleObject(mutex, timeout);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        ReleaseMutex(mutex);
        return true;
    }
    return waited != WAIT_TIMEOUT;
}

} // namespace

bool windows_installer_busy() {
    const platform::unique_handle mutex = open_execute_mutex();
    return mutex && !passes(mutex.get(), 0);
}

std::mutex& windows_installer_turn() {
    static std::mutex turn;
    return turn;
}

void wait_for_windows_installer() {
    if (const platform::unique_handle mutex = open_execute_mutex()) {
        passes(mutex.get(), INFINITE);
    }
}

} // namespace pimbel::uninstall
