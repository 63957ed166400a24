// The desktop application: state, command table, window "main", event loop. Answers the exit
// status; a failure to start is fatal and does not return.
#pragma once

namespace pimbel::shell {

int run_app();

} // namespace pimbel::shell
