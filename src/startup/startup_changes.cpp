#include <windows.h>

#include "core/command_error.h"
#include "core/json_array.h"
#include "core/windows_path.h"
#include "platform/file_status.h"
#include "platform/registry.h"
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

void remove_machine_run_value(const std::wstring& name) {
    std::optional<LSTATUS> last_failure;
    for (const std::string_view path : {run_key_path, run_key_path_32}) {
        const platform::unique_hkey key =
            platform::open_key(HKEY_LOCAL_MACHINE, platform::to_wide(path), KEY_SET_VALUE);
        if (!key) {
            continue;
        }
        const LSTATUS deleted = RegDeleteValueW(key.get(), name.c_str());
        if (deleted == ERROR_SUCCESS) {
            return;
        }
        last_failure = deleted;
    }
    if (last_failure) {
        throw_change_failure(hklm_text, static_cast<std::uint32_t>(*last_failure));
    }
    throw core::CommandError(std::string(run_value_not_found_text));
}

void remove_user_run_value(const std::wstring& name) {
    platform::unique_hkey key;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, platform::to_wide(run_key_path).c_str(), 0,
                                         KEY_SET_VALUE, key.put());
    if (opened != ERROR_SUCCESS) {
        throw_change_failure(hkcu_text, static_cast<std::uint32_t>(opened));
    }
    const LSTATUS deleted = RegDeleteValueW(key.get(), name.c_str());
    if (deleted != ERROR_SUCCESS) {
        throw_change_failure(hkcu_text, static_cast<std::uint32_t>(deleted));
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
    } else if (is_current_user(found.id.hive)) {
        remove_user_run_value(platform::to_wide(found.id.name));
    } else {
        remove_machine_run_value(platform::to_wide(found.id.name));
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
