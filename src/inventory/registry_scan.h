// The inventory scan over the four Uninstall locations of the live registry. Never fails: keys and
// values that cannot be read are skipped.
#pragma once

#include <vector>

#include "inventory/installed_program.h"

namespace pimbel::inventory {

std::vector<InstalledProgram> scan_installed_programs();

} // namespace pimbel::inventory
