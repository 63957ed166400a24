// Reading a registry key tree into a snapshot and writing one back, never through a registry link:
// every level is opened as itself, a link is recorded as the link and made again as one. Failures
// answer the system error code.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/result.h"
#include "platform/unique_handle.h"
#include "quarantine/key_snapshot.h"

namespace pimbel::quarantine {

// The subkey `name` of `parent` with every value and subkey below it. A value or subkey that cannot
// be read fails the whole capture: a tree that would come back incomplete is never taken.
platform::Result<KeySnapshot> capture_key(HKEY parent, std::wstring_view name);

// The values and subkeys of an open key that is no link, as a snapshot without a name.
platform::Result<KeySnapshot> capture_content(HKEY key);

// Writes the tree as the subkey of `parent` named by the snapshot. Without `merge` the key must not
// exist (ERROR_ALREADY_EXISTS); with it, what exists stays as it is and only what is missing is
// added (finishing a write or an undo that was cut short).
platform::Result<void> write_key(HKEY parent, const KeySnapshot& key, bool merge);

// Writes the snapshot's values and subkeys into `key` itself (a key that was emptied, not deleted).
platform::Result<void> write_key_content(HKEY key, const KeySnapshot& content, bool merge);

// Opens `path` below `root` one level at a time without following links, creating the levels that
// are missing; a level that is a link fails with ERROR_NOT_SUPPORTED.
platform::Result<platform::unique_hkey> create_key_path(HKEY root, std::wstring_view path);

} // namespace pimbel::quarantine
