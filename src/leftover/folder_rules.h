// The rules of the folder leftover scan that need no file system: which folders a program's own
// records point at, which listed folders match by name, the seen set, and the guard that keeps
// installed programs' folders out. Pure; nothing here fails.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "leftover/match_keys.h"
#include "leftover/ownership.h"

namespace pimbel::leftover {

// The folders a program's records point at, in order: the install location (trimmed of white space,
// then of quotation marks; trailing separators kept), then the folders holding the executables of
// the uninstall command and of the icon, each when that folder has at least two path components.
std::vector<std::string> own_folder_candidates(const ProgramIdentity& identity);

// The folder holding the file at `path` when the folder has at least two path components
// ("C:\App\u.exe" -> "C:\App", "C:\u.exe" -> "C:\"); none for "u.exe" or "App\u.exe".
std::optional<std::string> parent_folder(std::string_view path);

// Paths already reported by one scan, compared as lower-cased text (so "X\" and "X" differ).
class SeenPaths {
public:
    // True when the path was not seen before; it is seen afterwards.
    bool insert(std::string_view path);

private:
    std::set<std::string, std::less<>> lowered_;
};

// A folder of a listing with its name already normalised, so many programs can be matched against
// one listing without normalising every name again.
struct ListedFolder {
    std::string path;
    std::string normalized; // normalize_name of the folder's name
};

// A folder directly below a scan root and the folders directly below it. Protected folders are
// listed without children: they are never entered.
struct TopFolder {
    ListedFolder folder;
    std::vector<ListedFolder> children;
};

using RootListing = std::vector<TopFolder>;

// The name-matched folders of the listings, in root and listing order: the matching children of a
// top folder, or, when none of its children matches, the top folder itself when it matches. Each path
// is reported only when `seen` has not had it yet. With others, what another installed program
// claims is left out (offered_names).
std::vector<std::string> match_listed_folders(const std::vector<RootListing>& roots,
                                              const std::vector<std::string>& keys, SeenPaths& seen,
                                              const OtherPrograms* others = nullptr);

// True when the folder is the installed folder or contains it; both are canonical paths, compared
// component by component with letter case ignored.
bool holds_installed_folder(std::string_view canonical_folder, std::string_view canonical_installed);

} // namespace pimbel::leftover
