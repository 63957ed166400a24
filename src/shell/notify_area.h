// The one way the program talks to the notification area, so that a test can record every call in
// place of the system's. A call answers what Shell_NotifyIconW answered.
#pragma once

#include <windows.h>

#include <shellapi.h>

namespace pimbel::shell {

class NotifyArea {
public:
    virtual ~NotifyArea() = default;
    // NIM_ADD, NIM_MODIFY, NIM_DELETE or NIM_SETVERSION with the icon's data.
    virtual bool call(DWORD message, const NOTIFYICONDATAW& data) = 0;
};

// The system's notification area (Shell_NotifyIconW).
NotifyArea& system_notify_area();

} // namespace pimbel::shell
