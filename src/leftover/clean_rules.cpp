/*
 * Turns a cleaning id into a target. "fs|" ids pass through with their path, since the file-system
 * checks run at cleaning time. "reg|" ids are split into hive, parent key and leaf, but only after
 * the Software-tree rules pass. Every refusal keeps the kind refused and carries both a reason and
 * a path for the result.
 */
#include "leftover/clean_rules.h"

#include <vector>

#include "core/text.h"
#include "core/word_lists.h"

namespace pimbel::leftover {

namespace {

// The kind stays the default, refused, so only path and error need setting.
CleanTarget refused(std::string path, std::string_view error) {
    CleanTarget target;
    target.path = std::move(path);
    target.error = error;
    return target;
}

// Splits on backslashes and drops empty pieces, so "software\\acme\" gives software, acme. The
// views point into `lowered`, which must outlive them.
std::vector<std::string_view> lowered_segments(const std::string& lowered) {
    std::vector<std::string_view> segments;
    std::string_view rest = lowered;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('\\');
        const std::string_view piece = rest.substr(0, bar);
        if (!piece.empty()) {
            segments.push_back(piece);
        }
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return segments;
}

// Why the key path may not be deleted; empty when the Software-tree rules pass.
std::string registry_refusal(std::string_view key_path) {
    const std::string lowered = core::to_lower(key_path);
    const std::vector<std::string_view> segments = lowered_segments(lowered);
    // Segments are compared lower-cased, so SOFTWARE passes as well. Software\WOW6432Node alone
    // counts as the root and is refused below.
    if (segments.empty() || segments[0] != "software") {
        return "只允许清理 Software 之下的键";
    }
    std::size_t first_below = 1;
    if (segments.size() >= 2 && segments[1] == "wow6432node") {
        first_below = 2;
    }
    if (segments.size() <= first_below) {
        return "拒绝删除 Software 根本身";
    }
    // Every level below the root is checked, not only the leaf, so a protected name anywhere on
    // the way refuses the whole key.
    for (std::size_t i = first_below; i < segments.size(); ++i) {
        if (core::is_registry_skip_name(segments[i])) {
            return "「" + std::string(segments[i]) + "」属于系统关键项，已拒绝删除";
        }
    }
    return {};
}

CleanTarget classify_registry(std::string_view id, std::string_view rest) {
    const std::size_t bar = rest.find('|');
    const std::string_view tag = rest.substr(0, bar);
    const std::string_view key_path =
        bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    // Only the two tags a scan produces name a hive; a malformed one must not fall back to the machine.
    RegistryHive hive;
    if (tag == "HKCU") {
        hive = RegistryHive::current_user;
    } else if (tag == "HKLM") {
        hive = RegistryHive::local_machine;
    } else {
        return refused(std::string(id), unrecognised_item_text);
    }
    // The full key name is built before the checks, so every refusal after this point reports it
    // instead of the raw id.
    std::string path = hive == RegistryHive::current_user ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\";
    path += key_path;
    if (key_path.find('\0') != std::string_view::npos) {
        return refused(std::move(path), unrecognised_item_text);
    }
    if (std::string refusal = registry_refusal(key_path); !refusal.empty()) {
        return refused(std::move(path), refusal);
    }
    const std::size_t last = key_path.rfind('\\');
    if (last == std::string_view::npos || last == 0) {
        return refused(std::move(path), "拒绝删除根层级键");
    }
    CleanTarget target;
    target.kind = CleanTargetKind::registry;
    target.path = std::move(path);
    target.hive = hive;
    target.parent = key_path.substr(0, last);
    target.leaf = key_path.substr(last + 1);
    return target;
}

} // namespace

CleanTarget classify_clean_id(std::string_view id) {
    if (id.starts_with("fs|")) {
        CleanTarget target;
        target.kind = CleanTargetKind::file_system;
        // The path is not checked here; existence and the deletion policy are applied when the
        // item is cleaned.
        target.path = id.substr(3);
        return target;
    }
    if (id.starts_with("reg|")) {
        return classify_registry(id, id.substr(4));
    }
    return refused(std::string(id), unrecognised_item_text);
}

} // namespace pimbel::leftover
