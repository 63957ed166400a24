/*
 * Prefixes the reason with a fixed text, ends the line, writes it to standard error and then ends
 * the process at once with fatal_exit_status.
 */
#include "shell/fatal.h"

#include <windows.h>

#include <string>

#include "platform/std_output.h"

namespace pimbel::shell {

void fatal_exit(std::string_view reason) {
    std::string message = "澄岚无法运行：";
    message += reason;
    message += "\n";
    platform::write_std_stream(platform::StdStream::error, message);
    ExitProcess(fatal_exit_status);
}

} // namespace pimbel::shell
