#include "force/force_removal.h"

#include <windows.h>

#include "core/command_error.h"
#include "core/registry_link_refusal.h"
#include "force/checked_removal.h"
#include "force/deletion_policy.h"
#include "force/force_plan.h"
#include "force/processes.h"
#include "force/size_text.h"
#include "platform/file_status.h"
#include "platform/final_path.h"
#include "platform/measure_folder.h"
#include "platform/module_path.h"
#include "platform/registry_links.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::force {

namespace {

constexpr int deletion_rounds = 3;
constexpr DWORD pause_step_ms = 250; // after the n-th failed round, n times this

const std::string access_denied_text = "权限不足（需要管理员身份运行）";

Canonical canonicalise(std::string_view path) {
    auto canonical = platform::canonical_path(path);
    if (!canonical) {
        return {std::nullopt, platform::system_error_text(canonical.error())};
    }
    return {std::move(*canonical), {}};
}

std::optional<std::string> own_executable() {
    const auto path = platform::executable_path();
    if (!path) {
        return std::nullopt;
    }
    return canonicalise(platform::from_wide(*path)).path;
}

PlanEnvironment live_environment() {
    return {platform::is_existing_directory, canonicalise, check_deletable_path, own_executable};
}

HKEY root_key(inventory::RootKey root) {
    return root == inventory::RootKey::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::string hive_name(inventory::RootKey root) {
    return root == inventory::RootKey::local_machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The parts of the plan that could only be deleted for good, as the answer names them.
std::vector<std::string> parts_without_place(const ForcePlan& plan, const Disposal& disposal) {
    std::vector<std::string> parts;
    if (plan.folder && disposal.folder_has_place && !disposal.folder_has_place(*plan.folder)) {
        parts.push_back(*plan.folder);
    }
    if (plan.registry && disposal.key_has_place && !disposal.key_has_place()) {
        parts.push_back(inventory::uninstall_key_display(plan.registry->tag, plan.registry->subkey));
    }
    return parts;
}

// The answer of a removal stopped before its first step: what it would take, and which parts only
// a deletion for good could take.
ForceResult untouched(const ForcePlan& plan, std::vector<std::string> permanent) {
    ForceResult result;
    if (plan.folder) {
        result.dir = *plan.folder;
    }
    if (plan.registry) {
        result.registryKey = inventory::uninstall_key_display(plan.registry->tag, plan.registry->subkey);
    }
    result.notes = plan.notes;
    result.permanentOnly = true;
    result.permanentItems = std::move(permanent);
    return result;
}

} // namespace

FolderDeletion delete_install_folder(std::string_view folder) {
    const std::uint64_t before = platform::measure_folder(folder).sizeKb;
    std::string last_error;
    for (int round = 1; round <= deletion_rounds; ++round) {
        // Every round opens the folder and judges it afresh before deleting through that handle.
        const RemovalOutcome removal = remove_checked_path(folder);
        if (removal.status == RemovalStatus::removed || removal.status == RemovalStatus::missing) {
            return {true, {}, before};
        }
        last_error = removal.error;
        Sleep(pause_step_ms * round);
    }
    if (!platform::path_exists(folder)) {
        return {true, {}, before};
    }
    const platform::FolderMeasure remaining = platform::measure_folder(folder);
    return {false,
            last_error + "（剩余 " + std::to_string(remaining.count) + " 个文件 / " +
                format_size_kb(remaining.sizeKb) + "）",
            0};
}

KeyDeletion delete_uninstall_key(std::string_view tag, std::string_view subkey, const KeyRemover& remover) {
    const auto location = inventory::resolve_source_tag(tag);
    // An empty name would empty the whole Uninstall key; a NUL or a separator would name another key.
    if (!location || subkey.empty() ||
        subkey.find_first_of(std::string_view("\0\\", 2)) != std::string_view::npos) {
        return {false, "注册表来源无法识别"};
    }
    // Every level is opened as itself: a registry link on the way would carry the deletion into
    // whatever key it points at, and a link as the entry goes as the link.
    auto parent = platform::open_key_without_links(root_key(location->root),
                                                   platform::to_wide(location->path), KEY_ALL_ACCESS);
    if (!parent) {
        const platform::KeyPathFailure& failure = parent.error();
        if (failure.through_link()) {
            return {false, core::registry_link_refusal(hive_name(location->root) + "\\" +
                                                       platform::from_wide(failure.link))};
        }
        return {false, failure.code == ERROR_ACCESS_DENIED
                           ? access_denied_text
                           : "无法打开卸载项父键：" + platform::system_error_text(failure.code)};
    }
    const std::wstring name = platform::to_wide(subkey);
    std::uint32_t error = 0;
    if (remover) {
        error = remover(parent->get(), name,
                        location->root == inventory::RootKey::local_machine ? "HKLM" : "HKCU",
                        std::string(location->path) + "\\" + std::string(subkey));
    } else if (const platform::Result<void> deleted =
                   platform::delete_key_tree_without_links(parent->get(), name);
               !deleted) {
        error = deleted.error();
    }
    if (error != 0) {
        return {false, error == ERROR_ACCESS_DENIED ? access_denied_text
                                                    : "删除失败：" + platform::system_error_text(error)};
    }
    return {true, {}};
}

ForcePreview preview_force_uninstall(const inventory::InstalledProgram& program,
                                     const std::vector<inventory::InstalledProgram>& all) {
    ForcePlanOutcome outcome = build_force_plan(program, true, true, all, live_environment());
    ForcePreview preview;
    if (outcome.refused()) {
        preview.blocked = std::move(outcome.refusal);
        return preview;
    }
    const ForcePlan& plan = outcome.plan;
    if (plan.folder) {
        preview.dir = *plan.folder;
        preview.processes = list_processes_in(*plan.folder).processes;
        preview.shared = shared_programs(program, *plan.folder, plan.recorded_folder.value_or(""), all);
    }
    if (plan.registry) {
        preview.registryKey = inventory::uninstall_key_display(plan.registry->tag, plan.registry->subkey);
    }
    preview.notes = plan.notes;
    return preview;
}

ForceResult force_uninstall(const inventory::InstalledProgram& program,
                            const std::vector<inventory::InstalledProgram>& all, bool killProcesses,
                            bool deleteDirectory, bool deleteRegistry, const Disposal& disposal) {
    ForcePlanOutcome outcome =
        build_force_plan(program, deleteDirectory, deleteRegistry, all, live_environment());
    if (outcome.refused()) {
        throw core::CommandError(outcome.refusal);
    }
    const ForcePlan& plan = outcome.plan;
    ForceResult result;
    if (const std::vector<std::string> permanent = parts_without_place(plan, disposal); !permanent.empty()) {
        return untouched(plan, permanent);
    }
    if (killProcesses && plan.folder) {
        KillOutcome killed = kill_processes_in(*plan.folder);
        result.killed = std::move(killed.killed);
        result.killFailed = std::move(killed.failed);
    }
    if (plan.folder) {
        result.dir = *plan.folder;
        // The checked removal judges the path as registered, not only the form it resolved to.
        const std::string recorded = plan.recorded_folder.value_or(*plan.folder);
        const FolderDeletion folder =
            disposal.folder ? disposal.folder(recorded) : delete_install_folder(recorded);
        result.dirRemoved = folder.removed;
        result.dirError = folder.error;
        result.freedKb = folder.freedKb;
        if (folder.permanentOnly) {
            // Its place went away since the question above: the entry stays with the folder, so
            // that a second removal, deleting for good, finds the program whole.
            result.permanentOnly = true;
            result.permanentItems.push_back(*plan.folder);
        }
    }
    if (plan.registry) {
        result.registryKey = inventory::uninstall_key_display(plan.registry->tag, plan.registry->subkey);
    }
    // The key goes even when the folder survived: the entry is broken either way.
    if (plan.registry && !result.permanentOnly) {
        const KeyDeletion key = delete_uninstall_key(plan.registry->tag, plan.registry->subkey, disposal.key);
        result.registryRemoved = key.removed;
        result.registryError = key.error;
    }
    result.notes = plan.notes;
    result.ok = (!plan.folder || result.dirRemoved) && (!plan.registry || result.registryRemoved);
    return result;
}

} // namespace pimbel::force
