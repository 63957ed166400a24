// Rendering a program's icon as a PNG data URL, and gathering the icon candidates from the live
// file system. Every failure makes a candidate yield nothing; nothing here throws.
#pragma once

#include <optional>
#include <string>

#include "inventory/icon_rules.h"

namespace pimbel::inventory {

// "data:image/png;base64,..." of a size x size picture of the icon, or none.
std::optional<std::string> render_icon(const std::string& path, std::int32_t index, int size);

// Candidates for a record: lists the install folder's direct entries (links followed) and reads
// the system root from the environment ("C:\Windows" when unset).
std::vector<IconCandidate> live_icon_candidates(const InstalledProgram& record);

// The first candidate that renders, or none.
std::optional<std::string> render_first(const std::vector<IconCandidate>& candidates, int size);

} // namespace pimbel::inventory
