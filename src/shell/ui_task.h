// Work handed to the calling thread's own message loop, to run after the current message (and any
// event handler on the stack) has returned. Tasks of a thread whose loop has ended never run.
#pragma once

#include <functional>

namespace pimbel::shell {

// Call on the thread whose loop runs the task; a task that throws is dropped.
void post_ui_task(std::function<void()> task, unsigned delay_ms = 0);

} // namespace pimbel::shell
