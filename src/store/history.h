// The uninstall history: its entry record, strict reading, the exact text of history.json and the
// list rules (newest first, one entry per name, at most 200). Reading never fails: a faulty text is an
// empty history.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"
#include "inventory/installed_program.h"

namespace pimbel::store {

inline constexpr std::size_t history_capacity = 200;

struct HistoryEntry {
    std::string name;
    std::string publisher;
    std::string installLocation;
    std::string uninstallString;
    std::string iconSource;
    std::string uninstalledAt;
    bool leftoverCleaned = false;

    bool operator==(const HistoryEntry&) const = default;
};

HistoryEntry history_entry_for(const inventory::InstalledProgram& program, std::string uninstalledAt,
                               bool leftoverCleaned);

// Empty when the text is not an array of complete entries; a missing leftoverCleaned counts as false.
std::vector<HistoryEntry> parse_history(std::string_view text);

core::Json to_json(const HistoryEntry& entry);

// Pretty form, two-space indentation, "[]" when empty, no line feed after the closing bracket.
std::string serialize_history(const std::vector<HistoryEntry>& history);

// Puts the entry first, drops older entries of the same name (exact text) and everything past the cap.
void add_to_history(std::vector<HistoryEntry>& history, HistoryEntry entry);

// Sets leftoverCleaned on every entry of that exact name; answers whether any entry changed.
bool mark_cleaned(std::vector<HistoryEntry>& history, std::string_view name, bool cleaned);

} // namespace pimbel::store
