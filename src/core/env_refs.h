// %NAME% expansion of texts read from the registry. The environment is injected so the rule can be
// tested without a process environment; expansion itself never fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::core {

// Answers a variable's value, or nothing when it is not set or its value is not valid Unicode.
// Names compare case-insensitively, as Windows compares environment names.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

std::string expand_env_refs(std::string_view text, const EnvLookup& lookup);

} // namespace pimbel::core
