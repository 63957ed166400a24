/*
 * Converts history entries between the in-memory list and history.json, and keeps the list rules.
 * parse_history reads strictly: the text must be an array and every item a complete entry,
 * otherwise the whole history reads as empty. to_json and serialize_history write the same seven
 * keys back. add_to_history and mark_cleaned change a loaded list in place, and store_files writes
 * the result.
 */
#include "store/history.h"

#include <algorithm>
#include <optional>

#include "core/json_array.h"
#include "core/json_values.h"
#include "core/strict_json.h"

namespace pimbel::store {

namespace {

std::optional<std::string> required_string(const core::Json& object, const char* key) {
    const auto it = object.find(key);
    // A missing key answers none; a present key answers whatever json_string makes of its value.
    return it == object.end() ? std::nullopt : core::json_string(*it);
}

std::optional<HistoryEntry> entry_from_json(const core::Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    auto name = required_string(value, "name");
    auto publisher = required_string(value, "publisher");
    auto location = required_string(value, "installLocation");
    auto uninstall = required_string(value, "uninstallString");
    auto icon = required_string(value, "iconSource");
    auto when = required_string(value, "uninstalledAt");
    if (!name || !publisher || !location || !uninstall || !icon || !when) {
        return std::nullopt;
    }
    HistoryEntry entry{std::move(*name),
                       std::move(*publisher),
                       std::move(*location),
                       std::move(*uninstall),
                       std::move(*icon),
                       std::move(*when),
                       false};
    // leftoverCleaned is the only optional key: when absent the entry keeps false, but a
    // non-boolean value rejects the entry.
    if (const auto it = value.find("leftoverCleaned"); it != value.end()) {
        if (!it->is_boolean()) {
            return std::nullopt;
        }
        entry.leftoverCleaned = it->get<bool>();
    }
    return entry;
}

} // namespace

HistoryEntry history_entry_for(const inventory::InstalledProgram& program, std::string uninstalledAt,
                               bool leftoverCleaned) {
    return HistoryEntry{
        program.name,       program.publisher,        program.installLocation, program.uninstallString,
        program.iconSource, std::move(uninstalledAt), leftoverCleaned};
}

std::vector<HistoryEntry> parse_history(std::string_view text) {
    const auto value = core::parse_json_strict(text);
    if (!value || !value->is_array()) {
        return {};
    }
    std::vector<HistoryEntry> history;
    history.reserve(value->size());
    for (const core::Json& item : *value) {
        auto entry = entry_from_json(item);
        // One faulty item empties the whole history instead of keeping the readable part, so a
        // partial list is never written back over the file.
        if (!entry) {
            return {};
        }
        history.push_back(std::move(*entry));
    }
    return history;
}

core::Json to_json(const HistoryEntry& entry) {
    core::Json object = core::Json::object();
    object["name"] = entry.name;
    object["publisher"] = entry.publisher;
    object["installLocation"] = entry.installLocation;
    object["uninstallString"] = entry.uninstallString;
    object["iconSource"] = entry.iconSource;
    object["uninstalledAt"] = entry.uninstalledAt;
    object["leftoverCleaned"] = entry.leftoverCleaned;
    return object;
}

std::string serialize_history(const std::vector<HistoryEntry>& history) {
    return core::dump_pretty(core::json_array(history));
}

void add_to_history(std::vector<HistoryEntry>& history, HistoryEntry entry) {
    // Runs before the insert, so a reinstalled and again uninstalled program moves to the front
    // instead of appearing twice.
    std::erase_if(history, [&](const HistoryEntry& old) { return old.name == entry.name; });
    history.insert(history.begin(), std::move(entry));
    // With 200 entries and a new name the list briefly holds 201, and the resize drops the last,
    // oldest one.
    if (history.size() > history_capacity) {
        history.resize(history_capacity);
    }
}

bool mark_cleaned(std::vector<HistoryEntry>& history, std::string_view name, bool cleaned) {
    bool changed = false;
    for (HistoryEntry& entry : history) {
        // Entries already at the requested value do not count, so a caller that rewrites only on
        // change skips a no-op write.
        if (entry.name == name && entry.leftoverCleaned != cleaned) {
            entry.leftoverCleaned = cleaned;
            changed = true;
        }
    }
    return changed;
}

} // namespace pimbel::store
