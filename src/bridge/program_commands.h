// Bodies of the program commands that need no Windows call of their own; the scan is passed in.
#pragma once

#include <functional>
#include <vector>

#include "bridge/app_state.h"
#include "core/json.h"
#include "inventory/installed_program.h"

namespace pimbel::bridge {

using ScanPrograms = std::function<std::vector<inventory::InstalledProgram>()>;

// Scans, refills the program cache and answers the scanned list. A poisoned cache lock leaves the
// cache as it was and the list is still answered. With `places`, the folders of Windows Installer
// products that name none start being computed in the background.
core::Json list_programs(AppState& state, const ScanPrograms& scan, const ComputePlaces& places = {});

} // namespace pimbel::bridge
