/*
 * Implements the settings and history commands on top of store_files. Settings are read and
 * written whole. Each history command loads history.json, changes the list in memory and writes it
 * back. Read faults already turn into defaults or an empty list inside the loaders, and only
 * save_settings and clear_history turn a failed write into a CommandError.
 */
#include "store/commands.h"

#include "core/command_error.h"
#include "core/json_array.h"
#include "core/utc_time.h"
#include "store/store_files.h"

namespace pimbel::store {

core::Json get_settings() {
    return to_json(load_settings());
}

core::Json save_settings(const Settings& settings) {
    if (const auto saved = save_settings_file(settings); !saved) {
        throw core::CommandError(write_failure_text(saved.error()));
    }
    return nullptr;
}

core::Json record_uninstall(const std::string& id, bool cleaned, const ProgramLookup& lookup) {
    // Checked before the lookup, so the program cache is never consulted while history is off.
    if (!load_settings().saveHistory) {
        return nullptr;
    }
    const auto program = lookup(id);
    if (!program) {
        return nullptr;
    }
    std::vector<HistoryEntry> history = load_history();
    // add_to_history drops any older entry of the same name and trims the list to the cap, so the
    // file stays within 200 entries.
    add_to_history(history,
                   history_entry_for(*program, core::format_utc_stamp(core::utc_seconds_now()), cleaned));
    (void)save_history_file(history);
    return nullptr;
}

core::Json mark_history_cleaned(const std::string& name, bool cleaned) {
    // The file is rewritten only when something changed; a failed write is not reported, as nobody
    // can act on it.
    std::vector<HistoryEntry> history = load_history();
    if (mark_cleaned(history, name, cleaned)) {
        (void)save_history_file(history);
    }
    return nullptr;
}

core::Json list_history() {
    return core::json_array(load_history());
}

core::Json clear_history() {
    // An empty list serializes as "[]", so clearing leaves a valid, empty history file rather than
    // deleting it.
    if (const auto saved = save_history_file({}); !saved) {
        throw core::CommandError(write_failure_text(saved.error()));
    }
    return nullptr;
}

} // namespace pimbel::store
