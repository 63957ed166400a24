// Waits for a condition while dispatching this thread's window messages, so windows the test
// created keep answering.
#pragma once

#include <chrono>
#include <functional>

namespace pimbel::testing {

// True once `done` answers true; false when `limit` passes first.
bool pump_messages_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

} // namespace pimbel::testing
