/*
 * Removes every quotation mark at either end, not one balanced pair. unquote trims first so that
 * quotes behind spaces are reached, and trims again for spaces just inside them.
 */
#include "core/quotes.h"

#include "core/text.h"

namespace pimbel::core {

std::string_view strip_quotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '"') {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view unquote(std::string_view text) {
    return trim(strip_quotes(trim(text)));
}

} // namespace pimbel::core
