/*
 * Parses with nlohmann's callback parser while keeping a stack of key sets, one per open object,
 * so a repeated key is seen before the built object keeps just one. parse_json_strict turns a
 * byte-order mark, any parse exception or any duplicate into an empty answer.
 */
#include "core/strict_json.h"

#include <set>
#include <vector>

namespace pimbel::core {

Json parse_json_noting_duplicates(std::string_view text, std::optional<DuplicateKey>& duplicate) {
    std::vector<std::set<std::string, std::less<>>> open_objects;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            open_objects.pop_back();
            break;
        case Json::parse_event_t::key:
            // Only the first duplicate is recorded. top_level holds when the stack has one set, so
            // {"a":{"b":1,"b":2}} reports "b" with top_level false.
            if (!open_objects.back().insert(parsed.get<std::string>()).second && !duplicate) {
                duplicate = DuplicateKey{parsed.get<std::string>(), open_objects.size() == 1};
            }
            break;
        default:
            break;
        }
        return true;
    };
    return Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/true, /*ignore_comments=*/false);
}

std::optional<Json> parse_json_strict(std::string_view text) {
    // The parser itself skips a UTF-8 byte-order mark, which is not JSON white space.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    std::optional<DuplicateKey> duplicate;
    try {
        Json value = parse_json_noting_duplicates(text, duplicate);
        if (duplicate) {
            return std::nullopt;
        }
        return value;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

} // namespace pimbel::core
