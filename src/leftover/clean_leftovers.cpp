/*
 * Cleans leftover ids one at a time. Each id is classified by the clean rules. A file-system path
 * is then checked, measured, and either moved into a quarantine intake or removed through a
 * checked handle. A registry key is opened below its hive without following links, then moved or
 * deleted the same way. clean_leftovers opens at most one intake for the whole batch and finishes
 * it after the last id; only then does it stamp the record id on the results that succeeded.
 * Expired quarantine records are purged after every batch.
 */
#include "leftover/clean_leftovers.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "core/registry_link_refusal.h"
#include "core/utc_time.h"
#include "force/checked_removal.h"
#include "force/deletion_policy.h"
#include "leftover/clean_rules.h"
#include "platform/file_status.h"
#include "platform/measure_folder.h"
#include "platform/registry_links.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "quarantine/quarantine.h"
#include "store/store_files.h"

namespace pimbel::leftover {

namespace {

const std::string access_denied_text = "权限不足（需要管理员身份）";

// Puts the same deletion-failure prefix that the file-system removal uses in front of the system's
// message for the code.
std::string failure_text(DWORD code) {
    return "删除失败：" + platform::system_error_text(code);
}

// KB of the file, rounded down and raised to at least 1; the length of a link is its own.
std::uint64_t file_size_kb(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    std::uint64_t bytes = 0;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        bytes = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    // An unreadable size counts as zero bytes, so it reports 1 KB. For example, 2047 bytes gives
    // 2047 / 1024 = 1, 3072 bytes gives 3, and an empty file gives 0, raised to 1.
    return std::max<std::uint64_t>(bytes / 1024, 1);
}

// A move that fails reads as the deletion it stands for.
const std::string move_failure_prefix = "删除失败：";

// The item goes into the quarantine record; everything before (existence, policy, size) is as for
// deleting it.
void quarantine_file_system(CleanResult& result, quarantine::Intake& intake, std::uint64_t size_kb,
                            std::uint64_t count) {
    // On success, freedKb is the size measured before the move, not anything the move reports.
    const quarantine::ItemOutcome moved = intake.move_path(result.path, result.id, size_kb, count);
    switch (moved.status) {
    case quarantine::ItemOutcome::Status::moved:
        result.ok = true;
        result.freedKb = size_kb;
        return;
    case quarantine::ItemOutcome::Status::missing:
        result.error = "路径已不存在";
        return;
    case quarantine::ItemOutcome::Status::refused:
        result.error = moved.error;
        return;
    case quarantine::ItemOutcome::Status::no_place:
        result.error = moved.error;
        // The item stays where it is with ok false, and is marked so that only a permanent
        // deletion is offered for it.
        result.permanentOnly = true;
        return;
    case quarantine::ItemOutcome::Status::failed:
        result.error = move_failure_prefix + moved.error;
        return;
    }
}

void clean_file_system(CleanResult& result, quarantine::Intake* intake) {
    // Existence is tested first, so a path that is already gone reads as gone rather than as a
    // policy refusal.
    if (!platform::path_exists(result.path)) {
        result.error = "路径已不存在";
        return;
    }
    if (const force::PathVerdict verdict = force::check_deletable_path(result.path); !verdict.passed()) {
        result.error = verdict.refusal();
        return;
    }
    // The item is measured before it is moved or deleted, since nothing is left to measure
    // afterwards. A folder's count is its measured item count; a file counts as one.
    std::uint64_t size_kb = 0;
    std::uint64_t count = 1;
    if (platform::is_existing_directory(result.path)) {
        const platform::FolderMeasure measure = platform::measure_folder(result.path);
        size_kb = measure.sizeKb;
        count = measure.count;
    } else {
        size_kb = file_size_kb(platform::to_wide(result.path));
    }
    // With an intake the item is moved instead of removed, and the checked removal below is never
    // reached.
    if (intake != nullptr) {
        quarantine_file_system(result, *intake, size_kb, count);
        return;
    }
    // Judged again on the object it opens, and deleted through that very handle: a link swapped in
    // above the path since the check above cannot redirect the deletion.
    const force::RemovalOutcome removal = force::remove_checked_path(result.path);
    switch (removal.status) {
    case force::RemovalStatus::removed:
        result.ok = true;
        result.freedKb = size_kb;
        return;
    case force::RemovalStatus::missing:
        result.error = "路径已不存在";
        return;
    case force::RemovalStatus::refused:
        result.error = removal.error;
        return;
    case force::RemovalStatus::failed:
        result.error = "删除失败：" + removal.error;
        return;
    }
}

void clean_registry(const CleanTarget& target, CleanResult& result, quarantine::Intake* intake) {
    // Any hive other than current_user opens HKEY_LOCAL_MACHINE; the classifier only produces
    // these two.
    const bool current_user = target.hive == RegistryHive::current_user;
    // Every level is opened as itself: a registry link on the way would carry the deletion into
    // whatever key it points at.
    auto parent = platform::open_key_without_links(current_user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                                                   platform::to_wide(target.parent), KEY_ALL_ACCESS);
    if (!parent) {
        const platform::KeyPathFailure& failure = parent.error();
        // When opening ran into a link, the refusal names the link's full key, hive prefix
        // included.
        if (failure.through_link()) {
            result.error = core::registry_link_refusal(
                std::string(current_user ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") +
                platform::from_wide(failure.link));
        } else {
            result.error = failure.code == ERROR_ACCESS_DENIED
                               ? access_denied_text
                               : "无法打开父键：" + platform::system_error_text(failure.code);
        }
        return;
    }
    // No subkey name empties the parent of its subkeys and values and keeps the key itself. A link
    // met below goes as the link; what it points at stays.
    const std::wstring leaf = platform::to_wide(target.leaf);
    if (intake != nullptr) {
        // The quarantine gets the short hive tag and the key path below it. Parent Software\Acme
        // with leaf Tool gives Software\Acme\Tool; with an empty leaf the path is the parent
        // itself.
        const quarantine::ItemOutcome moved = intake->move_key(
            parent->get(), leaf, current_user ? "HKCU" : "HKLM",
            target.leaf.empty() ? target.parent : target.parent + "\\" + target.leaf, result.path, result.id);
        // Registry items leave freedKb at zero whether they were moved or deleted.
        if (moved.status == quarantine::ItemOutcome::Status::moved) {
            result.ok = true;
        } else if (moved.status == quarantine::ItemOutcome::Status::no_place) {
            result.error = moved.error;
            result.permanentOnly = true;
        } else {
            // Every other outcome, missing included, becomes the deletion-failure text unless the
            // code is access denied.
            result.error =
                moved.code == ERROR_ACCESS_DENIED ? access_denied_text : move_failure_prefix + moved.error;
        }
        return;
    }
    const platform::Result<void> deleted = leaf.empty()
                                               ? platform::empty_key_without_links(parent->get())
                                               : platform::delete_key_tree_without_links(parent->get(), leaf);
    if (!deleted) {
        result.error =
            deleted.error() == ERROR_ACCESS_DENIED ? access_denied_text : failure_text(deleted.error());
        return;
    }
    result.ok = true;
}

CleanResult clean_one(const std::string& id, quarantine::Intake* intake) {
    const CleanTarget target = classify_clean_id(id);
    // The result starts as failed, carrying the classifier's error and path. A refused id
    // therefore returns its refusal text without anything being opened.
    CleanResult result{id, target.path, false, target.error, 0, {}, false};
    switch (target.kind) {
    case CleanTargetKind::refused:
        break;
    case CleanTargetKind::file_system:
        clean_file_system(result, intake);
        break;
    case CleanTargetKind::registry:
        clean_registry(target, result, intake);
        break;
    }
    return result;
}

} // namespace

std::vector<CleanResult> clean_leftovers(const std::vector<std::string>& ids, const CleanOptions& options) {
    // Settings are read once per batch: quarantineBeforeClean decides whether there is an intake,
    // and quarantineDays drives the purge below.
    const store::Settings settings = store::load_settings();
    std::vector<CleanResult> results;
    results.reserve(ids.size());
    std::string record_id;
    {
        // The intake lives only inside this block, so it is finished and destroyed before record
        // ids are stamped and old records are expired.
        std::optional<quarantine::Intake> intake;
        if (settings.quarantineBeforeClean && !options.permanent) {
            intake.emplace(quarantine::RecordKind::clean, options.program);
        }
        for (const std::string& id : ids) {
            // Each id is cleaned whatever happened to the ones before it, and its result keeps the
            // same position as the id.
            results.push_back(clean_one(id, intake ? &*intake : nullptr));
        }
        if (intake) {
            intake->finish();
            // The record id is read after finish(); without an intake it stays empty.
            record_id = intake->record_id();
        }
    }
    // Only successful items get the record id, so failed items and permanent deletions carry none.
    for (CleanResult& result : results) {
        if (result.ok) {
            result.quarantineId = record_id;
        }
    }
    // This runs even when nothing was quarantined, so every batch also purges the records expired
    // under the configured days.
    quarantine::expire_records(core::utc_seconds_now(), settings.quarantineDays);
    return results;
}

} // namespace pimbel::leftover
