#include "leftover/folder_scan.h"

#include <algorithm>

#include "core/normalize.h"
#include "core/quarantine_name.h"
#include "core/text.h"
#include "core/windows_path.h"
#include "core/word_lists.h"
#include "force/deletion_policy.h"
#include "platform/dir_walk.h"
#include "platform/file_status.h"
#include "platform/final_path.h"
#include "platform/wide.h"
#include "store/config_path.h"

namespace pimbel::leftover {

namespace {

const std::string own_data_key = core::normalize_name(store::config_folder_name);

// The folders directly inside `folder`; a link counts when what it points at is a folder.
std::vector<ListedFolder> list_folders(const std::string& folder) {
    std::vector<ListedFolder> folders;
    platform::walk_directory(platform::to_wide(folder), 1, [&](const platform::WalkEntry& entry) {
        const std::string path = platform::from_wide(entry.path);
        const bool directory = entry.is_link() ? platform::is_existing_directory(path) : entry.is_directory();
        if (directory) {
            const auto name = core::path_file_name(path);
            folders.push_back({path, core::normalize_name(name.value_or(std::string_view{}))});
        }
        return true;
    });
    return folders;
}

// Windows' own folders below a Program Files root ("Windows Media Player") are left out like
// protected ones: never entered, never offered.
RootListing list_root(const std::string& root, bool program_files_root) {
    RootListing listing;
    // An empty root text would list the working folder.
    if (root.empty()) {
        return listing;
    }
    for (ListedFolder& folder : list_folders(root)) {
        // What the product keeps for itself is never another program's leftover: the quarantine,
        // which holds what the user may still take back, and the settings, history and web view
        // profile (a program whose name starts like ours would otherwise match them).
        if (folder.normalized == core::quarantine_name_key || folder.normalized == own_data_key) {
            continue;
        }
        if (program_files_root && force::is_windows_component_folder(
                                      core::path_file_name(folder.path).value_or(std::string_view{}))) {
            continue;
        }
        TopFolder top{std::move(folder), {}};
        if (!core::is_protected_dir_name(top.folder.normalized)) {
            top.children = list_folders(top.folder.path);
        }
        listing.push_back(std::move(top));
    }
    return listing;
}

// The candidate tests of a folder the program's records point at, in order; the first that fails
// drops it.
bool is_own_leftover_folder(const std::string& candidate) {
    if (!platform::is_existing_directory(candidate) || !force::check_deletable_path(candidate).passed()) {
        return false;
    }
    const auto name = core::path_file_name(candidate);
    return name && !core::is_protected_dir_name(core::normalize_name(*name));
}

} // namespace

std::vector<std::string> folder_scan_roots() {
    std::vector<std::string> roots = force::allowed_roots();
    for (std::string& drive : force::fixed_drive_roots()) {
        roots.push_back(std::move(drive));
    }
    return roots;
}

FolderScan::FolderScan(const std::vector<ProgramIdentity>& installed) : roots_(folder_scan_roots()) {
    for (const ProgramIdentity& program : installed) {
        for (const std::string& folder : own_folder_candidates(program)) {
            auto canonical = platform::canonical_path(folder);
            if (canonical) {
                installed_.push_back(std::move(*canonical));
            }
        }
    }
}

const std::vector<RootListing>& FolderScan::listings() {
    if (!listings_) {
        listings_.emplace();
        const std::vector<std::string> program_files = force::program_files_folders();
        for (const std::string& root : roots_) {
            const auto canonical = platform::canonical_path(root);
            const bool program_files_root =
                canonical &&
                std::any_of(program_files.begin(), program_files.end(), [&](const std::string& folder) {
                    return core::to_lower(folder) == core::to_lower(*canonical);
                });
            listings_->push_back(list_root(root, program_files_root));
        }
    }
    return *listings_;
}

bool FolderScan::holds_installed_program(const std::string& path) const {
    const auto canonical = platform::canonical_path(path);
    // A folder that cannot be resolved now cannot be shown to be free of installed programs.
    if (!canonical) {
        return true;
    }
    for (const std::string& installed : installed_) {
        if (holds_installed_folder(*canonical, installed)) {
            return true;
        }
    }
    return false;
}

LeftoverItem FolderScan::folder_item(const std::string& path, std::string_view confidence) {
    auto measured = measures_.find(path);
    if (measured == measures_.end()) {
        measured = measures_.emplace(path, platform::measure_folder(path)).first;
    }
    return {"fs|" + path,           std::string(kind_folder), path, measured->second.sizeKb,
            measured->second.count, std::string(confidence)};
}

bool FolderScan::holds_others_data(const std::string& path, const OtherPrograms* others) const {
    if (!others) {
        return false;
    }
    const auto name = core::path_file_name(path);
    const std::vector<ListedFolder> listed = list_folders(path);
    std::vector<std::string_view> children;
    for (const ListedFolder& child : listed) {
        children.push_back(child.normalized);
    }
    return others->claims_within(core::normalize_name(name.value_or(std::string_view{})), children);
}

std::vector<LeftoverItem> FolderScan::scan(const ProgramIdentity& identity,
                                           const std::vector<std::string>& keys,
                                           const OtherPrograms* others) {
    std::vector<LeftoverItem> items;
    SeenPaths seen;
    for (const std::string& candidate : own_folder_candidates(identity)) {
        // The program's own records name the folder: no other program claims it by name, but it
        // may still hold another's data.
        if (is_own_leftover_folder(candidate) && seen.insert(candidate) &&
            !holds_installed_program(candidate) && !holds_others_data(candidate, others)) {
            items.push_back(folder_item(candidate, confidence_high));
        }
    }
    if (keys.empty()) {
        return items;
    }
    for (const std::string& path : match_listed_folders(listings(), keys, seen, others)) {
        if (!holds_installed_program(path)) {
            items.push_back(folder_item(path, confidence_low));
        }
    }
    return items;
}

} // namespace pimbel::leftover
