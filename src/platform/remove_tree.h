// Removal of an object through the handle it was opened by, and handles opened relative to it: a
// file, a link (as a link), or a folder with everything below it. Links are never followed. Failure
// answers the first error met; a folder walk goes on past it, so what can go, goes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"

namespace pimbel::platform {

// An object opened for removal. The handle does not share deletion, so while it is open nobody can
// rename, delete or replace the object itself; its final path is what a caller judges before
// remove() deletes exactly that object.
class RemovalTarget {
public:
    // Opens the path's last name itself: a link as the link where the system allows it. A path
    // holding a NUL, or empty, fails with ERROR_INVALID_NAME.
    static RemovalTarget open(std::string_view path);

    // The system error code when the object could not be opened; 0 when it was.
    std::uint32_t error() const { return error_; }
    // The name is a link or junction: only the link goes, never what it points at.
    bool is_link() const { return link_; }
    bool is_directory() const;
    // The handle's final path ("\\?\C:\x"): a link's own where the link itself was opened, its
    // target's where the system resolved it on opening.
    const std::string& final_path() const { return final_path_; }

    // Deletes what was opened, once. A folder goes with everything below it: each entry is opened
    // relative to its folder's handle, and one that resolves elsewhere than where it was listed (a
    // link, or a name swapped) is left in place with ERROR_NOT_SUPPORTED, as is a link that cannot be
    // opened as itself (a system that resolves links on every open) and an object whose recorded
    // path no longer leads to it. Read-only entries lose that attribute when it stands in the way
    // (and get it back when they still cannot be deleted), except a file with other names (hard
    // links), whose attribute is theirs too: only its name goes where the system can ignore the
    // attribute, and otherwise it stays with its own error text.
    Result<void, SystemError> remove();

    // Renames what was opened to `destination` (a full path on the same volume, whose parent
    // exists), once: a folder moves whole with everything below it, a link as the link. Nothing is
    // copied: another volume fails with ERROR_NOT_SAME_DEVICE, an existing destination with
    // ERROR_ALREADY_EXISTS. Refused like remove() for a link the system resolved on opening and for
    // an object whose recorded path no longer leads to it.
    Result<void, SystemError> move_to(const std::wstring& destination);

private:
    unique_file handle_;
    std::uint32_t error_ = 0;
    DWORD attributes_ = 0;
    bool link_ = false;
    bool handle_is_link_ = false;
    std::string final_path_;
    std::wstring final_path_wide_;
};

} // namespace pimbel::platform
