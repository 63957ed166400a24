#include "core/json.h"

namespace pimbel::core {

// Texts are built from converted UTF-16 and are valid UTF-8; replacing instead of throwing keeps a
// stray byte from ever failing a whole answer.
std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string dump_pretty(const Json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace pimbel::core
