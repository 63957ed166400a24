// The target path of a Shell Link (.lnk) file, read from the file's bytes alone. Every offset and
// length in the file is checked against the buffer; a malformed file gives none, never a read
// outside the bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/env_refs.h"

namespace pimbel::leftover {

// The local target path from the LinkInfo structure, or failing that the path rebuilt from the
// target ID list (a drive volume followed by folder and file items), with %NAME% references
// expanded through env. None for anything else: network targets, non-ASCII ANSI paths without a
// Unicode form, unknown ID-list items, truncated or oversized structures.
std::optional<std::string> read_shortcut_target(std::string_view bytes, const core::EnvLookup& env);

} // namespace pimbel::leftover
