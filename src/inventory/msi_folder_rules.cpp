#include "inventory/msi_folder_rules.h"

#include "core/text.h"

namespace pimbel::inventory {

namespace {

bool is_drive_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A drive's root ("C:\") keeps its backslash; Windows Installer writes only backslashes.
std::string_view without_trailing_backslashes(std::string_view path) {
    while (path.size() > 3 && path.back() == '\\') {
        path.remove_suffix(1);
    }
    return path;
}

// `inner` is `outer` or lies below it, by whole components, without letter case.
bool is_within(std::string_view inner, std::string_view outer) {
    outer = without_trailing_backslashes(outer);
    inner = without_trailing_backslashes(inner);
    if (outer.empty() || inner.size() < outer.size() ||
        core::ascii_lower(inner.substr(0, outer.size())) != core::ascii_lower(outer)) {
        return false;
    }
    return inner.size() == outer.size() || inner[outer.size()] == '\\' || outer.back() == '\\';
}

} // namespace

std::optional<std::string> key_path_folder(std::string_view key_path, std::string_view windows_folder) {
    // Drive paths only: "C:\…". Registry key paths begin with two digits and a colon.
    if (key_path.size() < 4 || !is_drive_letter(key_path[0]) || key_path[1] != ':' || key_path[2] != '\\' ||
        key_path.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    if (!windows_folder.empty() && is_within(key_path, windows_folder)) {
        return std::nullopt;
    }
    if (key_path.back() == '\\') {
        return std::string(without_trailing_backslashes(key_path));
    }
    const std::size_t slash = key_path.rfind('\\');
    return std::string(key_path.substr(0, slash == 2 ? 3 : slash));
}

std::optional<std::string> common_install_folder(const std::vector<std::string>& folders,
                                                 const std::vector<std::string>& shared_roots) {
    if (folders.empty()) {
        return std::nullopt;
    }
    std::string_view common = without_trailing_backslashes(folders.front());
    for (const std::string& folder : folders) {
        while (!is_within(folder, common)) {
            const std::size_t slash = common.rfind('\\');
            if (slash == std::string_view::npos || slash < 2 || common.size() <= 3) {
                return std::nullopt; // on other drives: nothing in common
            }
            common = common.substr(0, slash == 2 ? 3 : slash);
        }
    }
    if (common.size() <= 3) {
        return std::nullopt; // a drive root
    }
    for (const std::string& root : shared_roots) {
        if (is_within(root, common)) {
            return std::nullopt;
        }
    }
    return std::string(common);
}

} // namespace pimbel::inventory
