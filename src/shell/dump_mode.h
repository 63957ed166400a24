// The --dump-programs mode: scan, print the list as pretty JSON, end.
#pragma once

#include <string>
#include <vector>

#include "inventory/installed_program.h"

namespace pimbel::shell {

// The exact text printed: the pretty JSON array and one line feed.
std::string dump_text(const std::vector<inventory::InstalledProgram>& programs);

// Answers the process exit status.
int run_dump_mode();

} // namespace pimbel::shell
