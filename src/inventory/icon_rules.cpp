/*
 * Builds the ordered list of files to try for a program's icon. The sources are its DisplayIcon,
 * the executables in its install folder and the executables named by its uninstall commands.
 * Folder executables that look like installers or lie under the system root are left out. The rest
 * are ranked with name matches first, then larger files first. The stem and extension helpers
 * split a path's last component at its last dot.
 */
#include "inventory/icon_rules.h"

#include <algorithm>

#include "core/command_paths.h"
#include "core/normalize.h"
#include "core/text.h"

namespace pimbel::inventory {

// Each word is matched as a substring of the lowered stem. "MyReporter" contains "report", and any
// stem containing "uninstall" also contains "install".
const std::vector<std::string_view> INSTALLER_WORDS = {"uninstall", "unins",   "uninst",   "setup", "install",
                                                       "update",    "updater", "crashpad", "report"};

std::string_view file_stem(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot does not start an extension: ".profile" is its own stem and has no extension.
    if (dot == std::string_view::npos || dot == 0) {
        return name;
    }
    return name.substr(0, dot);
}

std::string_view file_extension(std::string_view path) {
    const std::string_view stem = file_stem(path);
    const std::size_t end = path.find_last_of("\\/");
    const std::size_t name_start = end == std::string_view::npos ? 0 : end + 1;
    // The extension is whatever follows the stem and its dot. "C:\a\app.tar.gz" has stem "app.tar"
    // and extension "gz", while "app." has an empty extension.
    const std::size_t rest = name_start + stem.size();
    return rest < path.size() ? path.substr(rest + 1) : std::string_view();
}

bool is_installer_like(std::string_view path) {
    const std::string stem = core::ascii_lower(file_stem(path));
    if (stem.empty()) {
        return false;
    }
    return std::any_of(INSTALLER_WORDS.begin(), INSTALLER_WORDS.end(),
                       [&](std::string_view word) { return stem.find(word) != std::string::npos; });
}

bool is_under_system_root(std::string_view path, std::string_view system_root) {
    // This is a plain prefix test with no separator boundary, so root "C:\Windows" also matches
    // "C:\WindowsApps\x.exe".
    return core::to_lower(path).starts_with(core::to_lower(system_root));
}

namespace {

// The same test with the root lowered once for a whole candidate list.
bool under_lowered_root(std::string_view path, std::string_view lowered_root) {
    return core::to_lower(path).starts_with(lowered_root);
}

} // namespace

std::vector<IconCandidate> icon_candidates(const InstalledProgram& record,
                                           const std::vector<FolderFile>& folder_files,
                                           std::string_view system_root) {
    // The root is lowered once here and reused for every folder file and command.
    const std::string root = core::to_lower(system_root);
    std::vector<IconCandidate> candidates;
    // DisplayIcon goes first and keeps its own icon index.
    if (!record.iconSource.empty()) {
        candidates.push_back({record.iconSource, record.iconIndex});
    }
    if (!record.installLocation.empty()) {
        const std::string name = core::normalize_name(record.name);
        struct Ranked {
            const FolderFile* file;
            bool matched;
        };
        std::vector<Ranked> ranked;
        for (const FolderFile& file : folder_files) {
            const std::string_view path = file.path;
            if (core::ascii_lower(file_extension(path)) != "exe" || is_installer_like(path) ||
                under_lowered_root(path, root)) {
                continue;
            }
            const std::string stem = core::normalize_name(file_stem(path));
            // A match means one normalized text contains the other, in either direction. An empty
            // name or stem never matches.
            const bool matched =
                !name.empty() && !stem.empty() &&
                (name.find(stem) != std::string::npos || stem.find(name) != std::string::npos);
            ranked.push_back({&file, matched});
        }
        // stable_sort keeps the walk order among files with equal rank.
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            if (a.matched != b.matched) {
                return a.matched;
            }
            // Among files of equal match status, the larger file comes first.
            return a.file->size > b.file->size;
        });
        for (const Ranked& r : ranked) {
            // Folder executables are always tried at icon index 0.
            candidates.push_back({r.file->path, 0});
        }
    }
    // Uninstall and quiet uninstall commands come last. An uninstaller such as "unins000.exe" is
    // dropped by the installer test.
    for (const std::string* command : {&record.uninstallString, &record.quietUninstallString}) {
        const auto exe = core::exe_path_from_command(*command);
        if (exe && !is_installer_like(*exe) && !under_lowered_root(*exe, root)) {
            candidates.push_back({*exe, 0});
        }
    }
    return candidates;
}

} // namespace pimbel::inventory
