// The startup entries of the three Run keys and the two Startup folders, read afresh on each call.
// Keys, folders, records and shortcuts that cannot be read are skipped; the listing never fails.
#pragma once

#include <vector>

#include "startup/attribution.h"
#include "startup/startup_item.h"

namespace pimbel::startup {

std::vector<StartupItem> list_startup_items(const std::vector<ProgramHint>& hints);

} // namespace pimbel::startup
