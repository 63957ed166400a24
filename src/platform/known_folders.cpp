#include "platform/known_folders.h"

#include <shlobj.h>

#include "platform/com.h"
#include "platform/wide.h"

namespace pimbel::platform {

std::optional<std::string> known_folder_path(REFKNOWNFOLDERID id) {
    cotaskmem_string path;
    // Without verification the answer does not depend on whether the folder exists right now.
    if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, path.put())) || !path ||
        path.get()[0] == L'\0') {
        return std::nullopt;
    }
    return from_wide(path.get());
}

} // namespace pimbel::platform
