/*
 * Judges one path, split into components, against lists of roots. judge runs fixed checks in
 * order: drive root, protected last name, system, quarantine, Users and ProgramData\Microsoft
 * components, folders the path would contain, and Windows component folders. It then passes a path
 * inside an allowed root or shallow enough below a fixed drive. check_path_forms runs judge on the
 * canonical path with exact letter case, then on the given path in display form with any case; the
 * first refusal wins.
 */
#include "force/deletion_rules.h"

#include <optional>

#include "core/normalize.h"
#include "core/quarantine_name.h"
#include "core/text.h"
#include "core/windows_path.h"
#include "core/word_lists.h"
#include "force/path_keys.h"

namespace pimbel::force {

namespace {

using core::PathComponent;

const std::string refusal_root = "拒绝操作驱动器根目录";
const std::string refusal_program_data_microsoft = "ProgramData\\Microsoft 属于系统目录，已拒绝操作";
const std::string refusal_out_of_scope =
    "路径不在允许清理的范围（Program Files / ProgramData / AppData / 磁盘程序目录）内";

bool is_system_component(std::string_view normalized) {
    return core::list_contains(SYSTEM_DIR_COMPONENTS, normalized);
}

// Canonical paths carry the file system's own letter case; a path as given carries its writer's.
enum class Letters { exact, any_case };

// Example: with any_case, "Program Files" and "program files" match; with exact they do not.
bool same_name(std::string_view a, std::string_view b, Letters letters) {
    return a == b || (letters == Letters::any_case && core::to_lower(a) == core::to_lower(b));
}

bool components_start_with(const std::vector<PathComponent>& path, const std::vector<PathComponent>& root,
                           Letters letters) {
    if (root.size() > path.size()) {
        return false;
    }
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (path[i].kind != root[i].kind || !same_name(path[i].text, root[i].text, letters)) {
            return false;
        }
    }
    return true;
}

bool inside_root(const std::vector<PathComponent>& path, std::string_view root_path, Letters letters) {
    // root.size() < path.size() keeps the root itself out: "C:\Program Files" is not inside
    // itself, only what lies below it.
    const auto root = core::path_components(root_path);
    // An empty root would otherwise contain every path.
    return !root.empty() && root.size() < path.size() && components_start_with(path, root, letters);
}

// True when the folder is the path itself or lies below it.
bool holds(const std::vector<PathComponent>& path, std::string_view folder, Letters letters) {
    // Example: for path C:\Data and folder C:\Data\a\Desktop, the folder's components start with
    // the path's, so deleting the path would take the folder with it.
    const auto inner = core::path_components(folder);
    return !inner.empty() && inner.size() >= path.size() && components_start_with(inner, path, letters);
}

// The first folder of Windows' components on the way to the path: one directly below one of the
// parents (Common Files lies below Program Files, so every parent is tried).
std::optional<std::string_view> windows_component_on_path(const std::vector<PathComponent>& path,
                                                          const std::vector<std::string>& parents,
                                                          Letters letters) {
    for (const std::string& parent : parents) {
        const auto root = core::path_components(parent);
        // path[root.size()] is the component right below the parent: for C:\Program Files and
        // C:\Program Files\Windows Defender\x, it is "Windows Defender".
        if (!root.empty() && root.size() < path.size() && components_start_with(path, root, letters) &&
            is_windows_component_folder(path[root.size()].text)) {
            return path[root.size()].text;
        }
    }
    return std::nullopt;
}

struct RootLists {
    const std::vector<std::string>& allowed;
    const std::vector<std::string>& fixed_drives;
    const std::vector<std::string>& user_folders;
    const std::vector<std::string>& program_files;
};

PathVerdict judge(std::string_view p, const RootLists& roots, Letters letters) {
    // A path that ends in its prefix or root, or that has fewer than two components, gets the
    // drive-root refusal.
    if (!core::path_has_parent(p)) {
        return PathVerdict::refuse(refusal_root);
    }
    const auto components = core::path_components(p);
    if (components.size() < 2) {
        return PathVerdict::refuse(refusal_root);
    }

    // A path whose last component is not a name, such as one ending in "..", is judged here with
    // an empty last name.
    const std::string_view last = core::path_file_name(p).value_or(std::string_view{});
    if (core::is_protected_dir_name(core::normalize_name(last))) {
        return PathVerdict::refuse("「" + std::string(last) + "」属于系统/共享目录，已拒绝操作");
    }

    // Only roots that end in a name are used, so a drive or share root given as an allowed root is
    // dropped here too.
    std::vector<std::string_view> allowed;
    for (const std::string& root : roots.allowed) {
        if (is_usable_allowed_root(root)) {
            allowed.push_back(root);
        }
    }
    bool in_root = false;
    for (const std::string_view root : allowed) {
        if (inside_root(components, root, letters)) {
            in_root = true;
            break;
        }
    }
    // This is a text search on the whole lower-cased path; it refuses only together with a
    // component that normalises to "microsoft".
    const bool below_program_data_microsoft =
        core::to_lower(p).find(":\\programdata\\microsoft") != std::string::npos;

    // The prefix is not examined; the root normalises to the empty text and never matches.
    for (std::size_t i = 1; i < components.size(); ++i) {
        const std::string_view text = components[i].text;
        const std::string n = core::normalize_name(text);
        if (is_system_component(n)) {
            return PathVerdict::refuse("「" + std::string(text) + "」属于系统目录，已拒绝操作");
        }
        if (n == core::quarantine_name_key) {
            return PathVerdict::refuse("「" + std::string(text) + "」是澄岚的隔离区，已拒绝操作");
        }
        // A Users component anywhere on the path is refused unless the path lies inside an allowed
        // root, such as AppData below the profile.
        if (n == "users" && !in_root) {
            return PathVerdict::refuse("「" + std::string(text) + "」下的用户目录不在允许范围内，已拒绝操作");
        }
        if (n == "microsoft" && below_program_data_microsoft) {
            return PathVerdict::refuse(refusal_program_data_microsoft);
        }
    }
    // Deleting a folder deletes what it holds: the user's own folders and the allowed roots go with it.
    std::vector<std::string_view> kept(roots.user_folders.begin(), roots.user_folders.end());
    // Example: with Documents at D:\Docs, deleting D:\Docs itself is refused, because holds counts
    // a folder equal to the path.
    kept.insert(kept.end(), allowed.begin(), allowed.end());
    for (const std::string_view folder : kept) {
        if (holds(components, folder, letters)) {
            return PathVerdict::refuse("「" + std::string(last) + "」包含用户或系统文件夹，已拒绝操作");
        }
    }
    // Windows' own programs below Program Files carry no protected name of their own.
    if (const auto component = windows_component_on_path(components, roots.program_files, letters)) {
        return PathVerdict::refuse("「" + std::string(*component) + "」是系统组件目录，已拒绝操作");
    }
    // Inside an allowed root, the drive depth limit does not apply.
    if (in_root) {
        return PathVerdict::pass();
    }

    // Only the first drive root that contains the path is tried.
    for (const std::string& drive : roots.fixed_drives) {
        if (!inside_root(components, drive, letters)) {
            continue;
        }
        // Example: "C:\" has two components (prefix and root) and "C:\Games\x" has four, so the
        // depth is 2, which is then checked against MAX_DRIVE_DEPTH.
        const std::size_t drive_components = core::path_components(drive).size();
        const std::size_t depth =
            components.size() > drive_components ? components.size() - drive_components : 0;
        if (depth >= 1 && depth <= MAX_DRIVE_DEPTH) {
            return PathVerdict::pass();
        }
        return PathVerdict::refuse("路径层级过深（" + std::to_string(depth) + " 层），已拒绝操作");
    }
    // A path that is outside every allowed root and every fixed drive, such as a share path, ends
    // here.
    return PathVerdict::refuse(refusal_out_of_scope);
}

void append_display_forms(std::vector<std::string>& out, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        out.push_back(display_path(path));
    }
}

} // namespace

bool is_windows_component_folder(std::string_view name) {
    // The space is part of the match, in any ASCII case, so "Windows NT" counts and "WindowsApps"
    // does not; WindowsPowerShell counts only as the whole name.
    return core::starts_with_ascii_ci(name, "windows ") || core::starts_with_ascii_ci(name, "microsoft ") ||
           core::ascii_lower(name) == "windowspowershell";
}

PathVerdict check_given_path(std::string_view path) {
    if (!core::is_fully_qualified(path)) {
        return PathVerdict::refuse("「" + std::string(path) + "」不是完整路径，已拒绝操作");
    }
    return PathVerdict::pass();
}

bool is_usable_allowed_root(std::string_view canonical_root) {
    // Example: "C:\Program Files" ends in a name and is usable; "C:\" and "\\server\share" end in
    // a root or prefix and are not.
    return core::path_file_name(canonical_root).has_value();
}

bool is_inside_canonical_root(std::string_view canonical_path, std::string_view canonical_root) {
    return inside_root(core::path_components(canonical_path), canonical_root, Letters::exact);
}

PathVerdict check_canonical_path(std::string_view p, const PolicyRoots& roots) {
    return judge(p, {roots.allowed, roots.fixed_drives, roots.user_folders, roots.program_files},
                 Letters::exact);
}

PathVerdict check_given_form(std::string_view given_path, const PolicyRoots& roots) {
    // Compared in display form, so "\\?\C:\x" and "C:\x" meet the same roots.
    std::vector<std::string> allowed;
    std::vector<std::string> fixed_drives;
    std::vector<std::string> user_folders;
    std::vector<std::string> program_files;
    append_display_forms(allowed, roots.allowed);
    // Allowed roots and user folders are added in both canonical and as-written forms, so a root
    // reached through a link matches in either spelling.
    append_display_forms(allowed, roots.allowed_as_recorded);
    append_display_forms(fixed_drives, roots.fixed_drives);
    append_display_forms(user_folders, roots.user_folders);
    append_display_forms(user_folders, roots.user_folders_as_recorded);
    append_display_forms(program_files, roots.program_files);
    return judge(display_path(given_path), {allowed, fixed_drives, user_folders, program_files},
                 Letters::any_case);
}

PathVerdict check_path_forms(std::string_view given_path, std::string_view canonical_path,
                             const PolicyRoots& roots) {
    // The resolved form is judged first, and the given form only when it passes, so where both
    // would refuse, the refusal text comes from the canonical path.
    PathVerdict resolved = check_canonical_path(canonical_path, roots);
    if (!resolved.passed()) {
        return resolved;
    }
    return check_given_form(given_path, roots);
}

} // namespace pimbel::force
