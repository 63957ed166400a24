// Removal of a folder with everything below it, links removed as links and never followed.
// Failure answers the first error met; the walk goes on past it, so what can go, goes.
#pragma once

#include <string_view>

#include "platform/result.h"
#include "platform/system_error.h"

namespace pimbel::platform {

// A link or junction (any reparse point), the folder itself included, is removed only through a
// handle proven to be the link itself: its target is never entered or touched. A link that cannot
// be removed that way (a system that resolves links on every open) stays and fails with
// ERROR_NOT_SUPPORTED. Read-only entries lose that attribute when it stands in the way (and get it
// back when they still cannot be deleted). A path that is neither a folder nor a link fails with
// ERROR_DIRECTORY.
Result<void, SystemError> remove_tree(std::string_view folder);

} // namespace pimbel::platform
