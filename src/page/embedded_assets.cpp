/*
 * Looks page files up in the executable's RCDATA resources: a name table under a fixed id maps
 * names to ids, and each id's bytes are handed back in place.
 */
#include "page/embedded_assets.h"

#include <windows.h>

#include "page/asset_table.h"

namespace pimbel::page {

namespace {

// None when the resource is missing or cannot be loaded or locked; the view points straight into
// the loaded image, with no copy.
std::optional<std::string_view> resource_bytes(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (found == nullptr) {
        return std::nullopt;
    }
    // Resources of the executable itself need no unloading: they live as long as the image.
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
    if (data == nullptr) {
        return std::nullopt;
    }
    return std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

} // namespace

std::optional<std::string_view> find_embedded_asset(std::string_view name) {
    // The table is parsed once, on first use. If its resource is missing, an empty text is parsed
    // and every lookup answers none for the life of the process.
    static const auto table = parse_asset_table(resource_bytes(asset_table_resource_id).value_or(""));
    const auto entry = table.find(name);
    if (entry == table.end()) {
        return std::nullopt;
    }
    return resource_bytes(entry->second);
}

} // namespace pimbel::page
