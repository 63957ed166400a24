/*
 * Gathers startup entries from each Run key source and then each Startup folder source, appending
 * all of them to one vector. For each source it opens the StartupApproved records once and builds
 * an item per usable value or shortcut. It takes enabled from that source's record and fills
 * publisher and impact through attribute. A source that cannot be opened adds nothing, so the
 * listing returns whatever could be read.
 */
#include "startup/startup_listing.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "core/command_paths.h"
#include "core/env_refs.h"
#include "core/registry_value.h"
#include "core/text.h"
#include "core/windows_path.h"
#include "leftover/shortcut_file.h"
#include "platform/dir_walk.h"
#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/registry.h"
#include "platform/wide.h"
#include "startup/approved_record.h"
#include "startup/approved_store.h"
#include "startup/startup_rules.h"

namespace pimbel::startup {

namespace {

// Run value names are read into a buffer of this many characters, as Explorer's own tools do.
constexpr std::size_t max_run_value_name = 2048;

// Values of any other registry type are not treated as commands and are skipped.
bool is_text_type(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A name that the W functions would not address as listed (a NUL cuts it short, an unpaired
// surrogate does not survive UTF-8) is left out, so a later change can never reach another value.
bool addressable_name(const std::wstring& name) {
    return name.find(L'\0') == std::wstring::npos && platform::to_wide(platform::from_wide(name)) == name;
}

// Publisher depends on the location alone. Impact also needs the file size, which is 0 when the
// location is empty, relative or unreadable, so such items always come out low.
void attribute(StartupItem& item, const std::vector<ProgramHint>& hints) {
    item.publisher = choose_publisher(item.location, hints);
    // A relative path would be read against whatever the current folder is: it counts as unreadable.
    const std::uint64_t size =
        core::is_fully_qualified(item.location) ? platform::file_size(item.location).value_or(0) : 0;
    item.impact = std::string(choose_impact(item.location, size));
}

void add_run_values(const RunKeySource& source, const std::vector<ProgramHint>& hints,
                    std::vector<StartupItem>& items) {
    // A missing or unopenable Run key simply contributes no items.
    const platform::unique_hkey key =
        platform::open_key(is_current_user(source.hive) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                           platform::to_wide(source.path));
    if (!key) {
        return;
    }
    // The records live in the same hive as the Run key, under Run32 for a WOW6432Node path and Run
    // otherwise.
    const ApprovedRecords approved(source.hive, run_approved_subkey(source.path));
    const std::string label = run_source_label(source.hive, source.path);
    // The command is kept as stored: a REG_EXPAND_SZ text is not expanded as a whole.
    const core::EnvLookup no_expansion = [](std::string_view) { return std::optional<std::string>(); };
    for (const auto& [wide_name, value] : platform::enum_values(key.get(), max_run_value_name)) {
        if (!is_text_type(value.type) || !addressable_name(wide_name)) {
            continue;
        }
        // A value that cannot be decoded becomes empty and is then skipped like a blank command.
        const std::string text = core::decode_string_value(value, no_expansion).value_or("");
        const std::string_view command = core::trim(text);
        if (command.empty()) {
            continue;
        }
        StartupItem item;
        item.name = platform::from_wide(wide_name);
        // The id joins id_key and the full value name, which may itself contain bars;
        // parse_startup_id takes everything after the second bar back as the name.
        item.id = run_item_id(source.id_key, item.name);
        item.command = std::string(command);
        item.source = label;
        // The record is looked up by the wide name as enumerated, which addressable_name has shown
        // to match the UTF-8 copy.
        item.enabled = approved.enabled(wide_name);
        // Only the executable part of the command becomes the location, with environment
        // references expanded against the process environment. A command with no recognisable
        // executable leaves the location empty.
        if (const auto exe = core::exe_path_from_command(command)) {
            item.location = core::expand_env_refs(*exe, platform::environment_lookup());
        }
        attribute(item, hints);
        items.push_back(std::move(item));
    }
}

void add_folder_shortcuts(const FolderSource& source, const std::vector<ProgramHint>& hints,
                          std::vector<StartupItem>& items) {
    // An unset variable leaves the folder unknown, and nothing is listed for it.
    const auto base = platform::get_environment_variable(source.variable);
    if (!base) {
        return;
    }
    const ApprovedRecords approved(source.hive, startup_folder_subkey);
    const std::wstring folder = platform::to_wide(*base + std::string(startup_folder_below));
    platform::walk_directory(folder, 1, [&](const platform::WalkEntry& entry) {
        // The file name is the text after the last backslash; with no backslash, npos + 1 wraps to
        // 0 and the whole path is kept.
        const std::wstring file_name = entry.path.substr(entry.path.find_last_of(L'\\') + 1);
        const std::string name_text = platform::from_wide(file_name);
        if (entry.is_directory() || !is_shortcut_file_name(name_text)) {
            return true;
        }
        StartupItem item;
        const std::string path = platform::from_wide(entry.path);
        item.id = folder_item_id(path);
        item.name = shortcut_display_name(name_text);
        const std::string target = leftover::read_shortcut_target(entry.path).value_or("");
        item.location = target;
        // When the target cannot be read, the location stays empty and the shortcut's own path
        // becomes the command, so the item is still listed.
        item.command = target.empty() ? path : target;
        item.source = std::string(source.label);
        // The StartupFolder record is keyed by the shortcut's file name, extension included.
        item.enabled = approved.enabled(file_name);
        attribute(item, hints);
        items.push_back(std::move(item));
        return true;
    });
}

} // namespace

// Run keys come first and folders after, each in the order of its source array, and the page
// receives items in that order.
std::vector<StartupItem> list_startup_items(const std::vector<ProgramHint>& hints) {
    std::vector<StartupItem> items;
    for (const auto& source : run_key_sources) {
        add_run_values(source, hints, items);
    }
    for (const auto& source : startup_folder_sources) {
        add_folder_shortcuts(source, hints, items);
    }
    return items;
}

} // namespace pimbel::startup
