// Command bodies for settings and history. Each answers its JSON value or throws core::CommandError
// with the user's text; none keeps anything in memory between calls.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "inventory/installed_program.h"
#include "store/settings.h"

namespace pimbel::store {

// Copies a program out of the program cache by id; throws CommandError when the cache cannot be read.
using ProgramLookup = std::function<std::optional<inventory::InstalledProgram>(const std::string& id)>;

core::Json get_settings();
core::Json save_settings(const Settings& settings);

// Records nothing when saveHistory is off or the id is unknown; a failed write is not reported.
core::Json record_uninstall(const std::string& id, bool cleaned, const ProgramLookup& lookup);
core::Json mark_history_cleaned(const std::string& name, bool cleaned);
core::Json list_history();
core::Json clear_history();

} // namespace pimbel::store
