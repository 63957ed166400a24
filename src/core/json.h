// The JSON type in full (core/json_fwd.h names it) and its two text forms.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/json_fwd.h"

namespace pimbel::core {

// One line, no spaces.
std::string dump_compact(const Json& value);

// Two-space indentation, ": " between key and value, empty containers as [] and {}.
std::string dump_pretty(const Json& value);

} // namespace pimbel::core
