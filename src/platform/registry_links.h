// Registry keys reached and deleted without following registry links: every level is opened relative
// to its parent as itself (REG_OPTION_OPEN_LINK), a link is never entered, and a tree is deleted key
// by key through the handles it was opened by. Failures answer the system error code, or the link
// that stood on the way.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace pimbel::platform {

// A subkey opened as itself. `link` when it is a registry link: it holds a REG_LINK value
// "SymbolicLinkValue", or opening its name without REG_OPTION_OPEN_LINK lands on another key (or on
// none). Whatever cannot be told apart from a link counts as one.
struct OwnKey {
    unique_hkey key;
    bool link = false;
};

// Opens `name` below `parent` with `access` (and what the link test needs). A name holding a NUL or
// a "\" fails with ERROR_INVALID_NAME: the system would open another key.
Result<OwnKey> open_own_key(HKEY parent, std::wstring_view name, REGSAM access);

// Why a key path could not be opened: the system's code, or the path (below the root, its pieces
// joined by "\") up to and including the first level that is a link.
struct KeyPathFailure {
    std::uint32_t code = 0;
    std::wstring link;

    bool through_link() const { return !link.empty(); }
};

// Opens `path` (pieces joined by "\"; empty pieces are passed over) below `root` one level at a
// time; no level may be a link, the last one included. An empty path opens `root` again.
Result<unique_hkey, KeyPathFailure> open_key_without_links(HKEY root, std::wstring_view path, REGSAM access);

// The names of the key's subkeys in enumeration order, leaving out those that are links and those
// whose names cannot be read or addressed (a name holding a NUL). A subkey that cannot be opened
// stays in the list.
std::vector<std::wstring> subkey_names_without_links(HKEY key);

// Deletes the subkey `name` of `parent` with everything below it. A link, at the top or anywhere
// below, is deleted as the link itself and never entered; the keys it points at stay. The walk goes
// on past a key that cannot go and answers the first error met.
Result<void> delete_key_tree_without_links(HKEY parent, std::wstring_view name);

// Empties the key: every subkey goes as above, and every value.
Result<void> empty_key_without_links(HKEY key);

} // namespace pimbel::platform
