#include "force/deletion_rules.h"

#include "core/text.h"
#include "core/windows_path.h"
#include "leftover/normalize.h"
#include "leftover/word_lists.h"

namespace pimbel::force {

namespace {

using core::PathComponent;

const std::string refusal_root = "拒绝操作驱动器根目录";
const std::string refusal_program_data_microsoft = "ProgramData\\Microsoft 属于系统目录，已拒绝操作";
const std::string refusal_out_of_scope =
    "路径不在允许清理的范围（Program Files / ProgramData / AppData / 磁盘程序目录）内";

bool is_system_component(std::string_view normalized) {
    return leftover::list_contains(SYSTEM_DIR_COMPONENTS, normalized);
}

bool components_start_with(const std::vector<PathComponent>& path, const std::vector<PathComponent>& root) {
    if (root.size() > path.size()) {
        return false;
    }
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (path[i].kind != root[i].kind || path[i].text != root[i].text) {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_inside_canonical_root(std::string_view canonical_path, std::string_view canonical_root) {
    const auto path = core::path_components(canonical_path);
    const auto root = core::path_components(canonical_root);
    // An empty root would otherwise contain every path.
    return !root.empty() && root.size() < path.size() && components_start_with(path, root);
}

PathVerdict check_canonical_path(std::string_view p, const PolicyRoots& roots) {
    if (!core::path_has_parent(p)) {
        return PathVerdict::refuse(refusal_root);
    }
    const auto components = core::path_components(p);
    if (components.size() < 2) {
        return PathVerdict::refuse(refusal_root);
    }

    const std::string_view last = core::path_file_name(p).value_or(std::string_view{});
    if (leftover::is_protected_dir_name(leftover::normalize_name(last))) {
        return PathVerdict::refuse("「" + std::string(last) + "」属于系统/共享目录，已拒绝操作");
    }

    bool in_root = false;
    for (const std::string& root : roots.allowed) {
        if (is_inside_canonical_root(p, root)) {
            in_root = true;
            break;
        }
    }
    const bool below_program_data_microsoft =
        core::to_lower(p).find(":\\programdata\\microsoft") != std::string::npos;

    // The prefix is not examined; the root normalises to the empty text and never matches.
    for (std::size_t i = 1; i < components.size(); ++i) {
        const std::string_view text = components[i].text;
        const std::string n = leftover::normalize_name(text);
        if (is_system_component(n)) {
            return PathVerdict::refuse("「" + std::string(text) + "」属于系统目录，已拒绝操作");
        }
        if (n == "users" && !in_root) {
            return PathVerdict::refuse("「" + std::string(text) + "」下的用户目录不在允许范围内，已拒绝操作");
        }
        if (n == "microsoft" && below_program_data_microsoft) {
            return PathVerdict::refuse(refusal_program_data_microsoft);
        }
    }
    if (in_root) {
        return PathVerdict::pass();
    }

    // Only the first drive root that contains the path is tried.
    for (const std::string& drive : roots.fixed_drives) {
        if (!is_inside_canonical_root(p, drive)) {
            continue;
        }
        const std::size_t drive_components = core::path_components(drive).size();
        const std::size_t depth =
            components.size() > drive_components ? components.size() - drive_components : 0;
        if (depth >= 1 && depth <= MAX_DRIVE_DEPTH) {
            return PathVerdict::pass();
        }
        return PathVerdict::refuse("路径层级过深（" + std::to_string(depth) + " 层），已拒绝操作");
    }
    return PathVerdict::refuse(refusal_out_of_scope);
}

} // namespace pimbel::force
