/*
 * Each reader checks the JSON type before calling get, so no conversion can throw.
 * json_string_list gives up at the first item that is not text, so ["a", 1] answers nothing rather
 * than ["a"].
 */
#include "core/json_values.h"

namespace pimbel::core {

std::optional<std::string> json_string(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return value.get<std::string>();
}

std::optional<bool> json_bool(const Json& value) {
    if (!value.is_boolean()) {
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<std::vector<std::string>> json_string_list(const Json& value) {
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> items;
    items.reserve(value.size());
    for (const auto& item : value) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

} // namespace pimbel::core
