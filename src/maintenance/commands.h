// Command bodies for the restore point and the update check, both done by PowerShell. Each answers
// its value or throws core::CommandError with the user's text. The time limits are parameters so
// tests can wait less than the commands do.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "maintenance/restore_point_rules.h"
#include "maintenance/update_rules.h"

namespace pimbel::maintenance {

// Asked before anything is started; false fails at once.
using ElevationCheck = std::function<bool()>;

std::string create_restore_point(const std::optional<std::string>& description,
                                 const ElevationCheck& elevated,
                                 std::chrono::milliseconds limit = restore_point_limit);

// Fetches the manifest from the stored settings' updateEndpoint.
core::Json check_update(std::chrono::milliseconds limit = update_check_limit);

// The same for a given endpoint, as stored (it is trimmed and checked here).
core::Json check_update_at(const std::string& endpoint, std::chrono::milliseconds limit = update_check_limit);

} // namespace pimbel::maintenance
