#include "leftover/shortcut_scan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/windows_path.h"
#include "leftover/shortcut_file.h"
#include "platform/dir_walk.h"
#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/wide.h"

namespace pimbel::leftover {

namespace {

constexpr int shortcut_walk_depth = 4;

struct ShortcutFolder {
    std::string_view variable;
    std::string_view below;
};

constexpr std::array<ShortcutFolder, 4> shortcut_folders = {{
    {"USERPROFILE", "Desktop"},
    {"APPDATA", "Microsoft\\Windows\\Start Menu\\Programs"},
    {"ProgramData", "Microsoft\\Windows\\Start Menu\\Programs"},
    {"PUBLIC", "Desktop"},
}};

bool has_lnk_extension(std::string_view path) {
    const std::string_view name = core::path_file_name(path).value_or(std::string_view{});
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && core::ascii_lower(name.substr(dot + 1)) == "lnk";
}

// "C:\" from a target that starts with a drive root; none for anything else (a network path, a
// relative one), whose drive cannot be judged.
std::optional<std::string> drive_root_of(std::string_view target) {
    if (target.size() < 3 || !std::isalpha(static_cast<unsigned char>(target[0])) || target[1] != ':' ||
        target[2] != '\\') {
        return std::nullopt;
    }
    return std::string(target.substr(0, 3));
}

ShortcutTarget target_of(const std::wstring& shortcut) {
    try {
        return read_shortcut(shortcut);
    } catch (const std::bad_alloc&) {
        // A file too big to hold in memory is no shortcut the shell wrote: unreadable.
        return {};
    }
}

bool is_dead(const std::wstring& shortcut) {
    const ShortcutTarget target = target_of(shortcut);
    if (target.advertised) {
        // Windows Installer repairs a missing file of an installed product when the shortcut starts.
        return target.product_removed;
    }
    if (!target.path) {
        return false;
    }
    // A shortcut to an absent drive is not judged: the drive may come back.
    const auto root = drive_root_of(*target.path);
    return root && platform::path_exists(*root) && !platform::path_exists(*target.path);
}

} // namespace

std::vector<LeftoverItem> scan_shortcut_leftovers() {
    std::vector<LeftoverItem> items;
    for (const ShortcutFolder& place : shortcut_folders) {
        const auto base = platform::get_environment_variable(place.variable);
        if (!base) {
            continue;
        }
        std::string folder = *base;
        if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') {
            folder += '\\';
        }
        folder += place.below;
        if (!platform::is_existing_directory(folder)) {
            continue;
        }
        platform::walk_directory(
            platform::to_wide(folder), shortcut_walk_depth, [&](const platform::WalkEntry& entry) {
                const std::string path = platform::from_wide(entry.path);
                // A link counts as what it points at; one to a folder or to nothing cannot be read.
                if (entry.is_directory() || !has_lnk_extension(path) || !is_dead(entry.path)) {
                    return true;
                }
                items.push_back({"fs|" + path, std::string(kind_file), path,
                                 std::max<std::uint64_t>(entry.size / 1024, 1), 1,
                                 std::string(confidence_low)});
                return true;
            });
    }
    return items;
}

} // namespace pimbel::leftover
