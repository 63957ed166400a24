#include "core/quotes.h"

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

} // namespace pimbel::core
