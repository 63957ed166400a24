// The inventory scan over the four Uninstall locations of the live registry. Never fails: keys and
// values that cannot be read are skipped.
#pragma once

#include <string_view>
#include <vector>

#include "inventory/installed_program.h"

namespace pimbel::inventory {

std::vector<InstalledProgram> scan_installed_programs();

// Whether the Uninstall entry a program id names can still be opened; an id that names no
// location has none.
bool uninstall_entry_exists(std::string_view program_id);

} // namespace pimbel::inventory
