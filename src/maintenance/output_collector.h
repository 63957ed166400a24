// Reading a child's standard output and standard error at the same time while waiting for it to
// end, so neither pipe can fill up and stall the child. The pipes' read ends are opened for
// overlapped reading; make_output_pipe makes such a pair.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/unique_handle.h"

namespace pimbel::maintenance {

struct OutputPipe {
    platform::unique_handle read;  // ours, overlapped, not inherited
    platform::unique_handle write; // the child's, inheritable
    std::uint32_t error = 0;       // system error code when the pair could not be made
};

OutputPipe make_output_pipe();

struct CollectedRun {
    std::uint32_t error = 0; // system error code when waiting or reading failed
    std::uint32_t exit_code = 0;
    std::string out; // raw bytes
    std::string err;
};

// Returns once the process has ended and what it wrote is read. A pipe still held open by a
// process the child started is abandoned shortly after the child's end.
CollectedRun collect_until_exit(HANDLE process, HANDLE out_read, HANDLE err_read);

} // namespace pimbel::maintenance
