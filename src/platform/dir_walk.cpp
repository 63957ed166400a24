/*
 * Walks a folder tree depth-first with a stack of pending folders, listing each with
 * FindFirstFileExW and handing every entry to a callback that may end the walk. Long paths are
 * turned into verbatim form by extended_path before listing. A folder's subfolders are gathered
 * while its find handle is open and pushed after it closes, so one find handle is open at a time.
 */
#include "platform/dir_walk.h"

#include <vector>

#include "platform/unique_handle.h"

namespace pimbel::platform {

std::wstring extended_path(const std::wstring& path) {
    // Short paths keep the normal form, which also resolves '.' and '..' components.
    if (path.size() < MAX_PATH - 12 || path.starts_with(L"\\\\?\\")) {
        return path;
    }
    // Verbatim paths skip the system's own normalization, so forward slashes are turned into
    // backslashes here, on a copy.
    std::wstring p = path;
    for (wchar_t& c : p) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\') {
        // A drive path such as "C:\a\b" becomes "\\?\C:\a\b".
        return L"\\\\?\\" + p;
    }
    if (p.starts_with(L"\\\\") && !p.starts_with(L"\\\\.\\")) {
        // "\\server\share\x" becomes "\\?\UNC\server\share\x"; device paths starting "\\.\" fall
        // through unchanged.
        return L"\\\\?\\UNC\\" + p.substr(2);
    }
    return path;
}

void walk_directory(const std::wstring& root, int max_depth,
                    const std::function<bool(const WalkEntry&)>& visit) {
    struct Pending {
        std::wstring folder;
        int depth; // depth of the folder's entries
    };
    std::vector<Pending> stack;
    std::wstring base = root;
    // Trailing separators are trimmed except one right after a drive colon, so "C:\" stays a root
    // while "D:\data\\" becomes "D:\data".
    while (base.size() > 1 && (base.back() == L'\\' || base.back() == L'/') &&
           base[base.size() - 2] != L':') {
        base.pop_back();
    }
    stack.push_back({base, 1});
    std::wstring path;
    while (!stack.empty()) {
        Pending current = std::move(stack.back());
        stack.pop_back();
        // Subfolders are pushed only below max_depth, so this skip only takes the root, when
        // max_depth is below 1.
        if (current.depth > max_depth) {
            continue;
        }
        std::wstring prefix = current.folder;
        if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/') {
            prefix += L'\\';
        }
        WIN32_FIND_DATAW data;
        unique_find_handle find(FindFirstFileExW(extended_path(prefix + L"*").c_str(), FindExInfoBasic, &data,
                                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!find) {
            continue;
        }
        // Subfolders are pushed after the listing so the handle is closed before descending.
        std::vector<std::wstring> subfolders;
        do {
            const std::wstring_view name = data.cFileName;
            // A continue inside do-while jumps to the FindNextFileW condition, so the dot entries
            // are skipped without ending the listing.
            if (name == L"." || name == L"..") {
                continue;
            }
            // path is reused across entries and WalkEntry holds a reference to it, so an entry is
            // valid only during its visit call.
            path.assign(prefix).append(name);
            const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const std::uint64_t size =
                directory ? 0 : (std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
            const WalkEntry entry{path, data.dwFileAttributes, size, current.depth};
            if (!visit(entry)) {
                return;
            }
            if (directory && !entry.is_link() && current.depth < max_depth) {
                subfolders.push_back(path);
            }
        } while (FindNextFileW(find.get(), &data));
        find.reset();
        // Pushing in reverse makes the first-listed subfolder pop first, so the walk follows
        // listing order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
            stack.push_back({std::move(*it), current.depth + 1});
        }
    }
}

} // namespace pimbel::platform
