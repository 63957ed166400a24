// The JSON type every module uses (keys keep their insertion order) and its two text forms.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace pimbel::core {

using Json = nlohmann::ordered_json;

// One line, no spaces.
std::string dump_compact(const Json& value);

// Two-space indentation, ": " between key and value, empty containers as [] and {}.
std::string dump_pretty(const Json& value);

} // namespace pimbel::core
