#include "leftover/scan_commands.h"

#include "core/command_error.h"
#include "core/json_array.h"
#include "leftover/folder_scan.h"
#include "leftover/ignore_list.h"
#include "leftover/live_registry.h"
#include "leftover/registry_leftovers.h"
#include "leftover/shortcut_scan.h"
#include "store/commands.h"
#include "store/store_files.h"

namespace pimbel::leftover {

namespace {

std::vector<LeftoverItem> not_ignored(std::vector<LeftoverItem> items,
                                      const std::vector<std::string>& ignore_list) {
    std::erase_if(items, [&](const LeftoverItem& item) { return is_ignored(item.path, ignore_list); });
    return items;
}

} // namespace

std::vector<LeftoverItem> scan_program_leftovers(FolderScan& folders, const RegistryTree& registry,
                                                 const ProgramIdentity& identity) {
    const std::vector<std::string> keys = build_match_keys(identity);
    std::vector<LeftoverItem> items = folders.scan(identity, keys);
    for (LeftoverItem& item : scan_registry_leftovers(registry, keys)) {
        items.push_back(std::move(item));
    }
    return items;
}

core::Json scan_leftovers(const std::optional<ProgramIdentity>& program) {
    if (!program) {
        throw core::CommandError(std::string(leftover_program_not_found_text));
    }
    const std::vector<std::string> ignore_list = store::load_settings().ignoreList;
    FolderScan folders;
    return core::json_array(
        not_ignored(scan_program_leftovers(folders, LiveRegistry(), *program), ignore_list));
}

core::Json scan_all_leftovers() {
    const std::vector<std::string> ignore_list = store::load_settings().ignoreList;
    const std::vector<store::HistoryEntry> history = store::load_history();
    // One view of the machine for every entry: the roots are listed once and each folder is measured
    // once, and every entry still gets exactly the items a scan of its own would give.
    FolderScan folders;
    const LiveRegistry registry;
    core::Json groups = core::Json::array();
    for (const store::HistoryEntry& entry : history) {
        if (entry.leftoverCleaned) {
            continue;
        }
        const ProgramIdentity identity{entry.name, entry.publisher, entry.installLocation,
                                       entry.uninstallString, entry.iconSource};
        std::vector<LeftoverItem> found = scan_program_leftovers(folders, registry, identity);
        if (found.empty()) {
            store::mark_history_cleaned(entry.name, true);
            continue;
        }
        std::vector<LeftoverItem> items = not_ignored(std::move(found), ignore_list);
        if (!items.empty()) {
            groups.push_back(to_json(history_report(entry.name, entry.uninstalledAt, std::move(items))));
        }
    }
    std::vector<LeftoverItem> shortcuts = not_ignored(scan_shortcut_leftovers(), ignore_list);
    if (!shortcuts.empty()) {
        groups.push_back(to_json(shortcuts_report(std::move(shortcuts))));
    }
    return groups;
}

} // namespace pimbel::leftover
