// Fatal start-up failure: says on standard error that the application could not be run and why,
// then ends the process abnormally. Shows no dialog and writes no file.
#pragma once

#include <string_view>

namespace pimbel::shell {

// Exit status of a fatal end, told apart from the 0 of a normal end.
inline constexpr int fatal_exit_status = 101;

[[noreturn]] void fatal_exit(std::string_view reason);

} // namespace pimbel::shell
