// The JSON type every module uses (keys keep their insertion order), by name alone: enough for a
// header that only declares functions taking or giving one, and the whole of nlohmann/json is a
// large part of the compile time of every unit that includes it.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace pimbel::core {

using Json = nlohmann::ordered_json;

} // namespace pimbel::core
