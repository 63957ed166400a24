/*
 * Adds up the sizes of the regular files below an install folder, walking it to SIZE_WALK_DEPTH
 * levels. Drive roots, paths through the quarantine and non-directories are refused first.
 */
#include "inventory/folder_size.h"

#include "core/quarantine_name.h"
#include "core/saturating.h"
#include "core/windows_path.h"
#include "platform/dir_walk.h"
#include "platform/file_status.h"
#include "platform/wide.h"

namespace pimbel::inventory {

std::uint64_t folder_size_bytes(std::string_view folder) {
    // A drive root would measure the whole drive; what the quarantine holds is no program's.
    if (!core::path_has_parent(folder) || core::passes_through_quarantine(folder) ||
        !platform::is_existing_directory(folder)) {
        return 0;
    }
    std::uint64_t total = 0;
    platform::walk_directory(
        platform::to_wide(folder), SIZE_WALK_DEPTH, [&](const platform::WalkEntry& entry) {
            // Directory and link entries add nothing, so a link target's size is never counted.
            if (!entry.is_directory() && !entry.is_link()) {
                const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - total;
                // The room left is computed before adding. A file larger than that room pins the
                // total at the 64-bit maximum, and it stays there for every later file.
                total = entry.size > room ? std::numeric_limits<std::uint64_t>::max() : total + entry.size;
            }
            // Returning true keeps the walk going past every entry.
            return true;
        });
    return total;
}

} // namespace pimbel::inventory
