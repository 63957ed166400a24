// Reading JSON the way our files and arguments are read: one value with only JSON white space around
// it, no comments, no byte-order mark, and no key twice in one object. Answers nothing on any fault.
#pragma once

#include <optional>
#include <string_view>

#include "core/json.h"

namespace pimbel::core {

std::optional<Json> parse_json_strict(std::string_view text);

} // namespace pimbel::core
