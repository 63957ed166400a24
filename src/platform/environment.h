// The process environment as the registry rules see it: names compare case-insensitively, and a
// value that is not valid Unicode counts as unset.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/env_refs.h"

namespace pimbel::platform {

std::optional<std::string> get_environment_variable(std::string_view name);

// get_environment_variable as an injectable lookup.
const core::EnvLookup& environment_lookup();

} // namespace pimbel::platform
