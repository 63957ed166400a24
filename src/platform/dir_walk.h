// Depth-first walk of a folder tree from the listing's metadata. Links and junctions (any reparse
// point) are reported as entries of their own and never entered; entries that cannot be listed are
// skipped. The walk itself never fails.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pimbel::platform {

struct WalkEntry {
    const std::wstring& path; // full path of the entry
    DWORD attributes;
    std::uint64_t size; // file size from the listing; 0 for folders
    int depth;          // the root folder's own entries are at depth 1

    bool is_directory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool is_link() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// Calls `visit` for every entry down to `max_depth`; folders at `max_depth` are reported but not
// entered. `visit` answers false to end the walk early.
void walk_directory(const std::wstring& root, int max_depth,
                    const std::function<bool(const WalkEntry&)>& visit);

// `path` in the form the file functions accept beyond MAX_PATH: long absolute paths get the
// verbatim prefix ("\\?\" or "\\?\UNC\"), with forward slashes turned into backslashes.
std::wstring extended_path(const std::wstring& path);

} // namespace pimbel::platform
