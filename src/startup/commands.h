// Bodies of the startup commands. The listing answers the items; the changes find their item by
// re-listing and answer null, or throw core::CommandError with the user's text. Nothing is changed
// before the failing step.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "startup/attribution.h"
#include "system/launcher.h"

namespace pimbel::startup {

core::Json list_startup(const std::vector<ProgramHint>& hints);

// Writes the item's StartupApproved record the way Task Manager does; the entry itself stays.
core::Json set_startup_enabled(const std::vector<ProgramHint>& hints, const std::string& id, bool enabled);

// Deletes the Run value from the one key its id names, never through a registry link, or the
// shortcut file.
core::Json remove_startup(const std::vector<ProgramHint>& hints, const std::string& id);

// Shows the target selected in Explorer; the path must name an existing object by a full path.
core::Json open_startup_location(const std::string& path, system::Launcher& launcher);

} // namespace pimbel::startup
