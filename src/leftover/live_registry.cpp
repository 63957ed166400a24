#include "leftover/live_registry.h"

#include <windows.h>

#include "platform/registry_links.h"
#include "platform/wide.h"

namespace pimbel::leftover {

std::optional<std::vector<std::string>> LiveRegistry::subkey_names(Hive hive, std::string_view path) const {
    // The system would cut a path at a NUL and open another key.
    if (path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // Opened level by level as itself: a key reached through a registry link is never listed.
    const auto key =
        platform::open_key_without_links(hive == Hive::current_user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                                         platform::to_wide(path), KEY_READ);
    if (!key) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    // Links are left out, as are names that cannot be opened faithfully again (a NUL in them).
    for (const std::wstring& name : platform::subkey_names_without_links(key->get())) {
        names.push_back(platform::from_wide(name));
    }
    return names;
}

} // namespace pimbel::leftover
