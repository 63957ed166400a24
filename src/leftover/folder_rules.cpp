/*
 * Works out which folders a program's records point at and which listed folders match its name
 * keys. A seen set that ignores case keeps each path to one report per scan. Paths are compared
 * component by component. A folder counts as holding an installed one when its components are a
 * prefix of that folder's.
 */
#include "leftover/folder_rules.h"

#include "core/command_paths.h"
#include "core/quotes.h"
#include "core/text.h"
#include "core/windows_path.h"
#include "core/word_lists.h"

namespace pimbel::leftover {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

std::optional<std::string> parent_folder(std::string_view path) {
    const auto components = core::path_components(path);
    if (components.size() < 3 || components.back().kind != core::PathComponentKind::normal) {
        return std::nullopt;
    }
    // The parent is the text before the last component's name, found by pointer difference, so the
    // components must be views into `path` itself.
    std::string_view parent =
        path.substr(0, static_cast<std::size_t>(components.back().text.data() - path.data()));
    // Separators before the name go, except the one that is the parent's root.
    while (!parent.empty() && is_separator(parent.back()) &&
           core::path_components(parent.substr(0, parent.size() - 1)).size() == components.size() - 1) {
        parent.remove_suffix(1);
    }
    return std::string(parent);
}

std::vector<std::string> own_folder_candidates(const ProgramIdentity& identity) {
    std::vector<std::string> candidates;
    const std::string_view location = core::strip_quotes(core::trim(identity.installLocation));
    if (!location.empty()) {
        candidates.emplace_back(location);
    }
    // Duplicates are kept here; the scan's seen set drops them.
    for (const std::string* command : {&identity.uninstallString, &identity.iconSource}) {
        if (const auto exe = core::exe_path_from_command(*command)) {
            if (auto folder = parent_folder(*exe)) {
                candidates.push_back(std::move(*folder));
            }
        }
    }
    return candidates;
}

bool SeenPaths::insert(std::string_view path) {
    return lowered_.insert(core::to_lower(path)).second;
}

std::vector<std::string> match_listed_folders(const std::vector<RootListing>& roots,
                                              const std::vector<std::string>& keys, SeenPaths& seen,
                                              const OtherPrograms* others) {
    std::vector<std::string> found;
    if (keys.empty()) {
        return found;
    }
    // This list is reused across top folders to spare allocations. Its views point into the
    // listings' normalised names, and an offered index i maps back to top.children[i].
    std::vector<std::string_view> children;
    for (const RootListing& root : roots) {
        for (const TopFolder& top : root) {
            // Protected top folders are skipped whole, so neither they nor their children are
            // offered.
            if (core::is_protected_dir_name(top.folder.normalized)) {
                continue;
            }
            children.clear();
            for (const ListedFolder& child : top.children) {
                children.push_back(child.normalized);
            }
            const OfferedNames offered = offered_names(top.folder.normalized, children, keys, others);
            for (const std::size_t i : offered.children) {
                if (seen.insert(top.children[i].path)) {
                    found.push_back(top.children[i].path);
                }
            }
            // Children are reported before their parent, and a path reached through two roots is
            // reported only once.
            if (offered.parent && seen.insert(top.folder.path)) {
                found.push_back(top.folder.path);
            }
        }
    }
    return found;
}

bool holds_installed_folder(std::string_view canonical_folder, std::string_view canonical_installed) {
    const auto folder = core::path_components(canonical_folder);
    const auto installed = core::path_components(canonical_installed);
    // An empty folder would be a prefix of every path, and a folder with more components cannot
    // contain the installed one.
    if (folder.empty() || folder.size() > installed.size()) {
        return false;
    }
    for (std::size_t i = 0; i < folder.size(); ++i) {
        // Whole components are compared, so C:\App does not hold C:\Apps\Tool, while C:\Apps does.
        if (core::to_lower(folder[i].text) != core::to_lower(installed[i].text)) {
            return false;
        }
    }
    return true;
}

} // namespace pimbel::leftover
