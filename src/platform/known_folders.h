// Where the system keeps its known folders (Program Files, the profile, Documents, ...), read from its
// own registration rather than from environment variables, which any parent process may set.
#pragma once

#include <windows.h>

#include <shtypes.h>

#include <optional>
#include <string>

namespace pimbel::platform {

// The folder's location as the system records it, whether or not it exists; none when the system has
// no location for it.
std::optional<std::string> known_folder_path(REFKNOWNFOLDERID id);

} // namespace pimbel::platform
