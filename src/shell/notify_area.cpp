#include "shell/notify_area.h"

namespace pimbel::shell {

namespace {

class SystemNotifyArea final : public NotifyArea {
public:
    bool call(DWORD message, const NOTIFYICONDATAW& data) override {
        // The API takes a non-const pointer but does not write through it.
        NOTIFYICONDATAW copy = data;
        return Shell_NotifyIconW(message, &copy) != FALSE;
    }
};

} // namespace

NotifyArea& system_notify_area() {
    static SystemNotifyArea area;
    return area;
}

} // namespace pimbel::shell
