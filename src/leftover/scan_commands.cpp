#include "leftover/scan_commands.h"

#include "core/command_error.h"
#include "core/json_array.h"
#include "inventory/registry_scan.h"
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

// The programs installed at the time of a scan command, read afresh for each one.
struct InstalledNow {
    std::vector<inventory::InstalledProgram> programs;
    std::vector<ProgramIdentity> identities;
    std::vector<MatchProfile> profiles;

    InstalledNow() : programs(inventory::scan_installed_programs()) {
        for (const inventory::InstalledProgram& p : programs) {
            identities.push_back({p.name, p.publisher, p.installLocation, p.uninstallString, p.iconSource});
            profiles.push_back(build_match_profile(identities.back()));
        }
    }

    // Every installed program but those `is_scanned` names, judged against `scanned`.
    template <typename IsScanned>
    OtherPrograms others(const ProgramIdentity& scanned, IsScanned is_scanned) const {
        std::vector<const MatchProfile*> others;
        for (std::size_t i = 0; i < programs.size(); ++i) {
            if (!is_scanned(programs[i])) {
                others.push_back(&profiles[i]);
            }
        }
        return OtherPrograms(build_match_profile(scanned), std::move(others));
    }
};

} // namespace

std::vector<LeftoverItem> scan_program_leftovers(FolderScan& folders, const RegistryTree& registry,
                                                 const ProgramIdentity& identity,
                                                 const OtherPrograms* others) {
    const std::vector<std::string> keys = build_match_keys(identity);
    std::vector<LeftoverItem> items = folders.scan(identity, keys, others);
    for (LeftoverItem& item : scan_registry_leftovers(registry, keys, others)) {
        items.push_back(std::move(item));
    }
    return items;
}

core::Json scan_leftovers(std::string_view id, const std::optional<ProgramIdentity>& program) {
    if (!program) {
        throw core::CommandError(std::string(leftover_program_not_found_text));
    }
    const std::vector<std::string> ignore_list = store::load_settings().ignoreList;
    const InstalledNow installed;
    // Still installed (its uninstaller was cancelled, or it has not run yet), the program is not
    // "another" to itself; its install folders stay out all the same.
    const OtherPrograms others =
        installed.others(*program, [&](const inventory::InstalledProgram& p) { return p.id == id; });
    FolderScan folders(installed.identities);
    return core::json_array(
        not_ignored(scan_program_leftovers(folders, LiveRegistry(), *program, &others), ignore_list));
}

core::Json scan_all_leftovers() {
    const std::vector<std::string> ignore_list = store::load_settings().ignoreList;
    const std::vector<store::HistoryEntry> history = store::load_history();
    const InstalledNow installed;
    // One view of the machine for every entry: the roots are listed once and each folder is measured
    // once, and every entry still gets exactly the items a scan of its own would give.
    FolderScan folders(installed.identities);
    const LiveRegistry registry;
    core::Json groups = core::Json::array();
    for (const store::HistoryEntry& entry : history) {
        if (entry.leftoverCleaned) {
            continue;
        }
        const ProgramIdentity identity{entry.name, entry.publisher, entry.installLocation,
                                       entry.uninstallString, entry.iconSource};
        // A program installed again under the same name is the entry's own program, not another.
        const OtherPrograms others = installed.others(
            identity, [&](const inventory::InstalledProgram& p) { return p.name == entry.name; });
        std::vector<LeftoverItem> found = scan_program_leftovers(folders, registry, identity, &others);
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
