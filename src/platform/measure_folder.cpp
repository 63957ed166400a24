#include "platform/measure_folder.h"

#include "core/saturating.h"
#include "platform/dir_walk.h"
#include "platform/file_status.h"
#include "platform/wide.h"

namespace pimbel::platform {

FolderMeasure measure_folder(std::string_view folder) {
    // An empty path would list the working folder, and one holding a NUL another folder.
    if (!platform::is_existing_directory(folder)) {
        return {};
    }
    std::uint64_t bytes = 0;
    std::uint64_t count = 0;
    platform::walk_directory(platform::to_wide(folder), MEASURE_DEPTH, [&](const platform::WalkEntry& entry) {
        if (entry.is_directory() || entry.is_link()) {
            return true;
        }
        bytes = core::saturating_add(bytes, entry.size);
        return ++count < MEASURE_FILE_CAP;
    });
    return {bytes / 1024, count};
}

} // namespace pimbel::platform
