// Running processes whose executable lies inside a folder, and ending them. The listing fails only
// when the process snapshot cannot be taken; ending reports per process and never fails as a whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "force/process_info.h"

namespace pimbel::force {

struct ProcessListing {
    std::vector<ProcessInfo> processes; // in snapshot order
    std::string error;                  // the snapshot failure; empty when the listing worked
    bool ok() const { return error.empty(); }
};

// Never lists this process or the idle and system processes (ids 0 to 4); processes that cannot be
// opened or queried are skipped. A folder that is not an existing directory, or not fully qualified
// ("C:", "Vendor\App"), has no processes; a folder is matched by its canonical path (links resolved,
// any spelling).
ProcessListing list_processes_in(std::string_view folder);

// Callers pass folders that passed the deletion policy: everything below the folder is ended.
// Ends the listed processes one at a time, waiting up to 5 s for each, and pauses 300 ms after
// ending any so their files are released. A process that exited since the listing is not reported.
KillOutcome kill_processes_in(std::string_view folder);

} // namespace pimbel::force
