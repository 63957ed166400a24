/*
 * Gathers the locations the deletion rules judge against, reading the system's known folders
 * afresh on each call and falling back to environment variables. It turns them into canonical
 * forms and, for allowed roots and user folders, also into full forms as written.
 * check_deletable_path and check_path_as_given_and_resolved resolve the path, collect the current
 * roots and hand both forms to check_path_forms. Locations that cannot be resolved drop out of the
 * lists; only a path that cannot be made full or canonical becomes a refusal.
 */
#include "force/deletion_policy.h"

#include <windows.h>

#include <shlobj.h>

#include "core/windows_path.h"
#include "platform/environment.h"
#include "platform/final_path.h"
#include "platform/known_folders.h"
#include "platform/system_error.h"
#include "platform/wide.h"

namespace pimbel::force {

namespace {

// "Low" inside the Local folder, as the path is joined: no separator is added after one that is
// already there.
std::string append_component(std::string base, std::string_view name) {
    // Example: base "C:\x" gives "C:\x\Low", base "C:\x\" also gives "C:\x\Low" with no doubled
    // separator, and an empty base gives just "Low".
    if (!base.empty() && base.back() != '\\' && base.back() != '/') {
        base += '\\';
    }
    base += name;
    return base;
}

// The system's location first: the environment is whatever the parent process handed down.
std::string root_location(REFKNOWNFOLDERID id, std::string_view variable) {
    // The variable is read only when known_folder_path has no answer; an empty text means neither
    // source had one.
    if (auto known = platform::known_folder_path(id)) {
        return std::move(*known);
    }
    return platform::get_environment_variable(variable).value_or(std::string());
}

// Judged on the canonical form where there is one: "C:\ProgramData\.." is the drive root.
bool usable_root(const std::string& root) {
    if (!core::is_fully_qualified(root)) {
        return false;
    }
    const auto canonical = platform::canonical_path(root);
    // A root that cannot be canonicalised is judged as written. is_usable_allowed_root refuses
    // drive and share roots because they end in no name.
    return is_usable_allowed_root(canonical ? *canonical : root);
}

std::vector<std::string> canonical_paths(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        // Entries that fail to canonicalise are dropped without notice, so the result can be
        // shorter than the input and positions need not line up.
        auto canonical = platform::canonical_path(path);
        if (canonical) {
            out.push_back(std::move(canonical).value());
        }
    }
    return out;
}

std::vector<std::string> full_paths(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        auto full = platform::full_path_as_given(path);
        if (full) {
            out.push_back(std::move(full).value());
        }
    }
    return out;
}

std::vector<std::string> user_folders() {
    std::vector<std::string> folders;
    for (const KNOWNFOLDERID* id :
         {&FOLDERID_Profile, &FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads, &FOLDERID_Music,
          &FOLDERID_Pictures, &FOLDERID_Videos, &FOLDERID_Favorites, &FOLDERID_SavedGames,
          &FOLDERID_SkyDrive}) {
        if (auto path = platform::known_folder_path(*id)) {
            folders.push_back(std::move(*path));
        }
    }
    return folders;
}

} // namespace

std::vector<std::string> allowed_roots() {
    std::string local = root_location(FOLDERID_LocalAppData, "LOCALAPPDATA");
    // Local is checked before use so that an unusable Local also drops the Low root built from it.
    if (!usable_root(local)) {
        local.clear();
    }
    const std::string candidates[] = {
        root_location(FOLDERID_ProgramFiles, "ProgramFiles"),
        root_location(FOLDERID_ProgramFilesX86, "ProgramFiles(x86)"),
        root_location(FOLDERID_ProgramData, "ProgramData"),
        local,
        root_location(FOLDERID_RoamingAppData, "APPDATA"),
        local.empty() ? std::string() : append_component(local, "Low"),
    };
    std::vector<std::string> roots;
    for (const std::string& root : candidates) {
        // Empty texts are skipped, and the candidates keep their order in the result.
        if (!root.empty() && usable_root(root)) {
            roots.push_back(root);
        }
    }
    return roots;
}

std::vector<std::string> fixed_drive_roots() {
    std::vector<std::string> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        // Only drives reported as DRIVE_FIXED count; removable, network and optical drives are
        // left out.
        if (GetDriveTypeW(platform::to_wide(root).c_str()) == DRIVE_FIXED) {
            roots.push_back(root);
        }
    }
    return roots;
}

std::vector<std::string> program_files_folders() {
    std::vector<std::string> folders;
    for (const auto& [id, variable] : {std::pair{&FOLDERID_ProgramFiles, "ProgramFiles"},
                                       {&FOLDERID_ProgramFilesX86, "ProgramFiles(x86)"},
                                       {&FOLDERID_ProgramFilesCommon, "CommonProgramFiles"},
                                       {&FOLDERID_ProgramFilesCommonX86, "CommonProgramFiles(x86)"}}) {
        std::string folder = root_location(*id, variable);
        // Unset or relative locations are dropped before canonicalising, so a relative value is
        // never resolved against the current folder.
        if (core::is_fully_qualified(folder)) {
            folders.push_back(std::move(folder));
        }
    }
    return canonical_paths(folders);
}

PolicyRoots current_policy_roots() {
    const std::vector<std::string> allowed = allowed_roots();
    const std::vector<std::string> users = user_folders();
    // Allowed roots and user folders appear twice: canonical, for judging the resolved path, and
    // made full as written, for judging the path as given through links.
    return {canonical_paths(allowed), canonical_paths(fixed_drive_roots()),
            canonical_paths(users),   program_files_folders(),
            full_paths(allowed),      full_paths(users)};
}

PathVerdict check_path_as_given_and_resolved(std::string_view path, std::string_view canonical) {
    // The given form is made full without resolving links; if that fails, the path is refused
    // before any root is read.
    const auto given = platform::full_path_as_given(path);
    if (!given) {
        return PathVerdict::refuse("无法解析路径：" + platform::system_error_text(given.error()));
    }
    return check_path_forms(*given, canonical, current_policy_roots());
}

bool is_inside_root(std::string_view canonical_path, std::string_view root) {
    const auto canonical_root = platform::canonical_path(root);
    return canonical_root && is_inside_canonical_root(canonical_path, *canonical_root);
}

PathVerdict check_deletable_path(std::string_view path) {
    // The text is checked first, before canonical_path can resolve it against the current folder
    // or drive.
    PathVerdict given = check_given_path(path);
    if (!given.passed()) {
        return given;
    }
    const auto canonical = platform::canonical_path(path);
    if (!canonical) {
        return PathVerdict::refuse("无法解析路径：" + platform::system_error_text(canonical.error()));
    }
    return check_path_as_given_and_resolved(path, *canonical);
}

} // namespace pimbel::force
