// A list of records as one JSON array: each element in its own `to_json` form, found beside the
// element's type. Never fails beyond what those forms do.
#pragma once

#include <vector>

#include "core/json.h"

namespace pimbel::core {

template <typename T> Json json_array(const std::vector<T>& items) {
    Json list = Json::array();
    for (const T& item : items) {
        list.push_back(to_json(item));
    }
    return list;
}

} // namespace pimbel::core
