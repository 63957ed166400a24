#include "leftover/shortcut_file.h"

#include "leftover/shortcut_target.h"
#include "platform/environment.h"
#include "platform/file_io.h"

namespace pimbel::leftover {

std::optional<std::string> read_shortcut_target(const std::wstring& path) {
    const auto bytes = platform::read_whole_file(path);
    if (!bytes) {
        return std::nullopt;
    }
    return read_shortcut_target(*bytes, platform::environment_lookup());
}

} // namespace pimbel::leftover
