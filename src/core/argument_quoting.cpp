#include "core/argument_quoting.h"

namespace pimbel::core {

std::string quote_argument(std::string_view arg) {
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
    std::string out;
    if (quote) {
        out.push_back('"');
    }
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') {
                // A quotation mark is escaped, and the backslashes before it doubled, quoted or not.
                out.append(backslashes + 1, '\\');
            }
            backslashes = 0;
        }
        out.push_back(c);
    }
    if (quote) {
        // Backslashes before the closing mark are doubled so they do not escape it.
        out.append(backslashes, '\\');
        out.push_back('"');
    }
    return out;
}

} // namespace pimbel::core
