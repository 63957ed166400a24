// One copy of the program per user and session. The first start holds a named mutex for its whole
// life; a later start finds it held and asks the resident copy to show its window instead of
// opening another.
#pragma once

#include "platform/unique_handle.h"

namespace pimbel::shell {

class InstanceGuard {
public:
    // Takes the guard. first() is false when another copy of this user in this session holds it;
    // when the system cannot make the mutex at all, this copy runs as the first.
    static InstanceGuard acquire();

    bool first() const { return first_; }

private:
    InstanceGuard(platform::unique_handle mutex, bool first) : mutex_(std::move(mutex)), first_(first) {}

    platform::unique_handle mutex_;
    bool first_;
};

// Asks every resident copy's tray window to show the main window; false when none was found.
bool activate_resident_instance();

} // namespace pimbel::shell
