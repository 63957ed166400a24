/*
 * Alternates between checking the condition and dispatching every queued message, waking at least
 * every 50 ms so the deadline is noticed even when no message arrives.
 */
#include "support/message_pump.h"

#include <windows.h>

namespace pimbel::testing {

bool pump_messages_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the deadline, so one that is already true answers true even
    // with a zero limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
    return true;
}

} // namespace pimbel::testing
