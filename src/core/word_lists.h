// The fixed word lists of leftover matching and of the deletion policy. Entries are lower-case ASCII
// and are compared, whole, with texts that have been through normalize_name.
#pragma once

#include <array>
#include <string_view>

namespace pimbel::core {

// Never used as match keys.
inline constexpr std::array<std::string_view, 63> MATCH_STOP_WORDS = {
    "uninstall",   "uninstaller",  "uninst",   "unins000", "unins",   "setup",     "install",    "installer",
    "update",      "updater",      "updates",  "bin",      "lib",     "libs",      "app",        "apps",
    "application", "applications", "launcher", "launch",   "run",     "main",      "exe",        "temp",
    "data",        "common",       "files",    "file",     "program", "programs",  "service",    "services",
    "helper",      "agent",        "client",   "server",   "system",  "user",      "users",      "default",
    "config",      "cache",        "logs",     "log",      "assets",  "resources", "plugins",    "plugin",
    "drivers",     "driver",       "win32",    "win64",    "x64",     "x86",       "current",    "version",
    "release",     "debug",        "support",  "tools",    "tool",    "modules",   "opensource",
};

// Never matched, never offered as leftovers and never deleted as the last name of a path.
// "nvidacorporation" keeps its old misspelling for the ignore lists stored with it; "nvidiacorporation"
// is the folder's real name. "pimbeluninstaller" is our own data folder.
inline constexpr std::array<std::string_view, 55> PROTECTED_DIR_NAMES = {
    "microsoft",
    "windows",
    "windowsapps",
    "commonfiles",
    "internetexplorer",
    "windowsnt",
    "windowsdefender",
    "microsoftedge",
    "microsoftedgewebview",
    "packages",
    "winstore",
    "onedrive",
    "temp",
    "tmp",
    "desktop",
    "documents",
    "downloads",
    "programs",
    "programfiles",
    "programfilesx86",
    "programdata",
    "appdata",
    "local",
    "roaming",
    "low",
    "system32",
    "syswow64",
    "drivers",
    "users",
    "public",
    "defaultuser",
    "recovery",
    "systemvolumeinformation",
    "recyclebin",
    "perflogs",
    "msocache",
    "boot",
    "efi",
    "games",
    "videos",
    "music",
    "pictures",
    "photos",
    "backup",
    "backups",
    "nvidia",
    "nvidiaapp",
    "nvidacorporation",
    "nvidiacorporation",
    "intel",
    "amd",
    "realtek",
    "googleupdate",
    "common",
    "pimbeluninstaller",
};

// Registry key names that the registry scan and registry cleaning never touch.
inline constexpr std::array<std::string_view, 12> REGISTRY_SKIP_NAMES = {
    "microsoft",   "windows",          "classes",   "policies", "clients", "registeredapplications",
    "wow6432node", "internetexplorer", "windowsnt", "schemes",  "media",   "pimbeluninstaller",
};

template <std::size_t N>
constexpr bool list_contains(const std::array<std::string_view, N>& list, std::string_view word) {
    for (const std::string_view entry : list) {
        if (entry == word) {
            return true;
        }
    }
    return false;
}

inline bool is_stop_word(std::string_view normalized) {
    return list_contains(MATCH_STOP_WORDS, normalized);
}
inline bool is_protected_dir_name(std::string_view normalized) {
    return list_contains(PROTECTED_DIR_NAMES, normalized);
}
inline bool is_registry_skip_name(std::string_view lowered) {
    return list_contains(REGISTRY_SKIP_NAMES, lowered);
}

} // namespace pimbel::core
