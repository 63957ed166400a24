#include "shell/single_instance.h"

#include <windows.h>

#include <string>

#include "platform/unique_handle.h"
#include "platform/user_sid.h"
#include "shell/tray_icon.h"

namespace pimbel::shell {

InstanceGuard InstanceGuard::acquire() {
    // Local\ is this session's namespace; the user's SID keeps another user of the same session
    // from holding the name.
    const std::wstring name = L"Local\\PimbelClean.Resident." + platform::current_user_sid();
    platform::unique_handle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD error = GetLastError();
    if (!mutex) {
        // Held by an elevated copy, whose mutex this one may not open.
        return InstanceGuard({}, error != ERROR_ACCESS_DENIED);
    }
    return InstanceGuard(std::move(mutex), error != ERROR_ALREADY_EXISTS);
}

bool activate_resident_instance() {
    bool found = false;
    for (HWND window = FindWindowExW(nullptr, nullptr, tray_window_class, nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, tray_window_class, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        // The resident copy may bring its window to the front: this start was the user's action.
        AllowSetForegroundWindow(pid);
        found = PostMessageW(window, resident_show_message(), 0, 0) != FALSE || found;
    }
    return found;
}

} // namespace pimbel::shell
