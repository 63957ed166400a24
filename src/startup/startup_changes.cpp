#include <windows.h>

#include "core/command_error.h"
#include "core/json_array.h"
#include "core/registry_link_refusal.h"
#include "core/windows_path.h"
#include "platform/file_status.h"
#include "platform/registry.h"
#include "platform/registry_links.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "startup/approved_record.h"
#include "startup/approved_store.h"
#include "startup/commands.h"
#include "startup/startup_listing.h"
#include "startup/startup_rules.h"
#include "system/commands.h"

namespace pimbel::startup {

namespace {

struct FoundItem {
    StartupItem item;
    StartupId id;
};

FoundItem find_item(const std::vector<ProgramHint>& hints, const std::string& id) {
    for (auto& item : list_startup_items(hints)) {
        if (item.id == id) {
            auto parsed = parse_startup_id(item.id);
            if (!parsed) {
                throw core::CommandError(std::string(unrecognised_id_text));
            }
            return {std::move(item), std::move(*parsed)};
        }
    }
    throw core::CommandError(std::string(item_not_found_text));
}

[[noreturn]] void throw_change_failure(std::string_view hive, std::uint32_t code) {
    throw core::CommandError(change_failure_text(hive, code, platform::system_error_text(code)));
}

std::uint64_t now_filetime() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

void remove_shortcut(const std::string& path) {
    // A shortcut that went away after it was found is as good as removed.
    if (!platform::path_exists(path)) {
        return;
    }
    if (!DeleteFileW(platform::to_wide(path).c_str())) {
        throw core::CommandError(std::string(shortcut_delete_failure_prefix) + platform::last_error_text());
    }
}

// Deletes the value from the one key its item was listed from. The key is opened level by level as
// itself: a registry link on the way would make the deletion act on the key it points at.
void remove_run_value(const RunKeySource& source, const std::string& name) {
    const HKEY root = is_current_user(source.hive) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const auto key = platform::open_key_without_links(root, platform::to_wide(source.path), KEY_SET_VALUE);
    if (!key) {
        const platform::KeyPathFailure& failure = key.error();
        if (failure.through_link()) {
            throw core::CommandError(core::registry_link_refusal(
                std::string(is_current_user(source.hive) ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") +
                platform::from_wide(failure.link)));
        }
        // The key went away since it was listed: nothing is there to remove.
        if (failure.code == ERROR_FILE_NOT_FOUND) {
            throw core::CommandError(std::string(run_value_not_found_text));
        }
        throw_change_failure(source.hive, failure.code);
    }
    const LSTATUS deleted = RegDeleteValueW(key->get(), platform::to_wide(name).c_str());
    if (deleted != ERROR_SUCCESS) {
        throw_change_failure(source.hive, static_cast<std::uint32_t>(deleted));
    }
}

} // namespace

core::Json list_startup(const std::vector<ProgramHint>& hints) {
    return core::json_array(list_startup_items(hints));
}

core::Json set_startup_enabled(const std::vector<ProgramHint>& hints, const std::string& id, bool enabled) {
    const FoundItem found = find_item(hints, id);
    const ApprovedTarget target = approved_target(found.id, found.item.source);
    if (const auto error = write_approved_record(target.hive, target.subkey, target.name,
                                                 make_approved_record(enabled, now_filetime()))) {
        throw_change_failure(target.hive, *error);
    }
    return nullptr;
}

core::Json remove_startup(const std::vector<ProgramHint>& hints, const std::string& id) {
    const FoundItem found = find_item(hints, id);
    if (found.id.kind == StartupId::Kind::folder) {
        remove_shortcut(found.id.path);
    } else {
        remove_run_value(run_key_source(found.id.hive), found.id.name);
    }
    return nullptr;
}

core::Json open_startup_location(const std::string& path, system::Launcher& launcher) {
    // A relative path would be looked up in whatever the current folder is, not where the item runs.
    if (!core::is_fully_qualified(path) || !platform::path_exists(path)) {
        throw core::CommandError(std::string(missing_target_text));
    }
    system::select_in_explorer(path, launcher);
    return nullptr;
}

} // namespace pimbel::startup
