// The quarantine's commands: list what it holds, put a record back, purge a record or everything,
// and the upkeep at start-up (finish or undo what a killed process left, purge what expired). Each
// command answers its JSON value or throws core::CommandError.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"

namespace pimbel::leftover {

// {"days", "totalKb", "records": [{"id", "kind", "program", "createdAt", "expiresAt", "sizeKb",
// "items": [{"id", "path", "kind", "sizeKb", "count"}]}]}, newest record first.
core::Json list_quarantine();

// One result per held item, like a cleaning's ("freedKb" is the size put back).
core::Json restore_quarantine(const std::string& id);

// One record, or every record when no id is given; one result per item deleted for good.
core::Json purge_quarantine(const std::optional<std::string>& id);

// Recovery at once, then expired records purged on a thread of their own.
void quarantine_start_up();

} // namespace pimbel::leftover
