// Removal of a folder with everything below it, links removed as links and never followed.
// Failure answers the first error met; the walk goes on past it, so what can go, goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::platform {

struct RemoveFailure {
    std::uint32_t code = 0;
    std::string text; // system_error_text(code)
};

// A link or junction (any reparse point), the folder itself included, is removed only through a
// handle proven to be the link itself: its target is never entered or touched. A link that cannot
// be removed that way (a system that resolves links on every open) stays and fails with
// ERROR_NOT_SUPPORTED. Read-only entries lose that attribute when it stands in the way (and get it
// back when they still cannot be deleted). A path that is neither a folder nor a link fails with
// ERROR_DIRECTORY.
std::optional<RemoveFailure> remove_tree(std::string_view folder);

} // namespace pimbel::platform
