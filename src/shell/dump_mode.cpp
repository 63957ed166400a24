/*
 * Prints the installed-program scan on standard output; a failed write is fatal, otherwise the
 * exit status is 0.
 */
#include "shell/dump_mode.h"

#include "inventory/registry_scan.h"
#include "platform/std_output.h"
#include "shell/fatal.h"

namespace pimbel::shell {

int run_dump_mode() {
    if (!platform::write_std_stream(platform::StdStream::output,
                                    dump_text(inventory::scan_installed_programs()))) {
        fatal_exit("无法写入标准输出");
    }
    return 0;
}

} // namespace pimbel::shell
