// The instance that started this one: after the restart to administrator, the old window ends
// 400 ms after starting the elevated copy, and its browser processes follow it. Waiting is bounded
// and never fails.
#pragma once

namespace pimbel::shell {

// When the parent process is another copy of this executable, or has already ended, waits up to a
// few seconds for it and for the browser processes it started to end; returns at once otherwise.
void wait_for_previous_instance();

} // namespace pimbel::shell
