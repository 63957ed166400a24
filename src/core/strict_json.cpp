#include "core/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace pimbel::core {

std::optional<Json> parse_json_strict(std::string_view text) {
    // The parser itself skips a UTF-8 byte-order mark, which is not JSON white space.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    // The parser keeps the last of two equal keys silently; one key set per open object finds them.
    std::vector<std::set<std::string>> open_objects;
    bool duplicate = false;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            open_objects.pop_back();
            break;
        case Json::parse_event_t::key:
            if (!open_objects.back().insert(parsed.get<std::string>()).second) {
                duplicate = true;
            }
            break;
        default:
            break;
        }
        return true;
    };
    Json value =
        Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (value.is_discarded() || duplicate) {
        return std::nullopt;
    }
    return value;
}

} // namespace pimbel::core
