#include "leftover/live_registry.h"

#include <windows.h>

#include "platform/registry.h"
#include "platform/wide.h"

namespace pimbel::leftover {

std::optional<std::vector<std::string>> LiveRegistry::subkey_names(Hive hive, std::string_view path) const {
    // The system would cut a path at a NUL and open another key.
    if (path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const platform::unique_hkey key = platform::open_key(
        hive == Hive::current_user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, platform::to_wide(path));
    if (!key) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::wstring& name : platform::enum_subkey_names(key.get())) {
        // A name holding a NUL cannot be opened faithfully again, nor deleted: unreadable.
        if (name.find(L'\0') == std::wstring::npos) {
            names.push_back(platform::from_wide(name));
        }
    }
    return names;
}

} // namespace pimbel::leftover
