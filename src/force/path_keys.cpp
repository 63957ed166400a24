/*
 * Strips the verbatim prefix from a path, lowers it into a comparison key, and tests whether one
 * key lies strictly below another. processes.cpp compares a lowered image path against such a key.
 */
#include "force/path_keys.h"

#include "core/text.h"
#include "core/windows_path.h"

namespace pimbel::force {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

std::string display_path(std::string_view path) {
    if (path.starts_with("\\\\?\\UNC\\")) {
        // "\\?\UNC\" is eight characters, so "\\?\UNC\srv\x" keeps "srv\x" and gets back the
        // leading "\\".
        return "\\\\" + std::string(path.substr(8));
    }
    if (path.starts_with("\\\\?\\")) {
        return std::string(path.substr(4));
    }
    return std::string(path);
}

std::string folder_key(std::string_view path) {
    return core::to_lower(display_path(path));
}

bool is_under(std::string_view child_key, std::string_view parent_key) {
    const std::string_view child = core::without_trailing_separators(child_key);
    const std::string_view parent = core::without_trailing_separators(parent_key);
    // Because the parent is checked to be shorter than the child, child[parent.size()] is always
    // in range.
    return !parent.empty() && parent.size() < child.size() && child.starts_with(parent) &&
           is_separator(child[parent.size()]);
}

} // namespace pimbel::force
