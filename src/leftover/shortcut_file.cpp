/*
 * Reads a .lnk file from disk and passes its bytes to the byte-level reader, with the process
 * environment, the system ANSI code page and Windows Installer as its sources.
 */
#include "leftover/shortcut_file.h"

#include "leftover/advertised_shortcut.h"
#include "platform/ansi_text.h"
#include "platform/environment.h"
#include "platform/file_io.h"

namespace pimbel::leftover {

ShortcutTarget read_shortcut(const std::wstring& path) {
    const auto bytes = platform::read_whole_file(path);
    // A file that cannot be read gives an empty target with no path.
    if (!bytes) {
        return {};
    }
    const ShortcutSources sources{
        platform::environment_lookup(),
        platform::ansi_to_utf8,
        // Windows Installer reads the descriptor from the file itself.
        [&path](std::string_view) { return resolve_advertised_shortcut(path); },
    };
    return read_shortcut(*bytes, sources);
}

std::optional<std::string> read_shortcut_target(const std::wstring& path) {
    return read_shortcut(path).path;
}

} // namespace pimbel::leftover
