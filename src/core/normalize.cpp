#include "core/normalize.h"

#include "core/text.h"

namespace pimbel::core {

std::string normalize_name(std::string_view name) {
    std::string kept;
    kept.reserve(name.size());
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t start = pos;
        const char32_t cp = core::decode_utf8(name, pos);
        if (core::is_alphanumeric(cp)) {
            kept.append(name.substr(start, pos - start));
        }
    }
    // The lower-case mapping is context-free, so mapping the kept characters together is the same as
    // mapping each one.
    return core::to_lower(kept);
}

} // namespace pimbel::core
