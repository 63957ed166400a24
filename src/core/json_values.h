// Exact-type reading of single JSON values, shared by the stored files and the command arguments:
// a value of any other JSON type (a number for a text, "true" for a boolean) answers nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace pimbel::core {

std::optional<std::string> json_string(const Json& value);
std::optional<bool> json_bool(const Json& value);
// An array whose items are all texts.
std::optional<std::vector<std::string>> json_string_list(const Json& value);

} // namespace pimbel::core
