// Reading JSON the way our files and arguments are read: one value with only JSON white space around
// it, no comments, no byte-order mark, and no key twice in one object. Answers nothing on any fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace pimbel::core {

std::optional<Json> parse_json_strict(std::string_view text);

struct DuplicateKey {
    std::string key;
    bool top_level = false; // in the outermost object
};

// Parses like Json::parse (throws Json::parse_error, comments not allowed) and reports the first key
// that occurs twice in one object: the parsed value itself keeps only one of them, silently.
Json parse_json_noting_duplicates(std::string_view text, std::optional<DuplicateKey>& duplicate);

} // namespace pimbel::core
