// A notification area that records every call in place of the system's, and answers as told.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/notify_area.h"

namespace pimbel::testing {

struct NotifyCall {
    DWORD message = 0;
    NOTIFYICONDATAW data{};
    std::string tip;   // szTip as UTF-8
    std::string info;  // szInfo as UTF-8
    std::string title; // szInfoTitle as UTF-8
};

class RecordingNotifyArea final : public shell::NotifyArea {
public:
    bool call(DWORD message, const NOTIFYICONDATAW& data) override;

    // The calls with this message, in order.
    std::vector<NotifyCall> with(DWORD message) const;
    // The texts of the notifications shown, in order.
    std::vector<std::string> notifications() const;

    std::vector<NotifyCall> calls;
    bool answer = true;
};

} // namespace pimbel::testing
