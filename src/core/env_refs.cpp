/*
 * Copies text while replacing each %NAME% pair with the value the injected lookup gives. A pair
 * whose name is empty, holds a space or has no value is copied back with its percent signs, and a
 * final unpaired '%' is kept as text.
 */
#include "core/env_refs.h"

namespace pimbel::core {

std::string expand_env_refs(std::string_view text, const EnvLookup& lookup) {
    if (text.find('%') == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, open - pos));
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            return out;
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        std::optional<std::string> value;
        if (!name.empty() && name.find(' ') == std::string_view::npos) {
            value = lookup(name);
        }
        if (value) {
            // Inserted values are not scanned again, so a value holding '%' stays as it is.
            out.append(*value);
        } else {
            out.push_back('%');
            out.append(name);
            out.push_back('%');
        }
        // The closing '%' is consumed either way, so "%A B%C%" comes out unchanged: "A B" is
        // refused and "C%" then finds no partner.
        pos = close + 1;
    }
}

} // namespace pimbel::core
