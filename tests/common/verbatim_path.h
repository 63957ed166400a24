// Paths in the verbatim form ("\\?\C:\x") that canonicalisation gives the deletion rules.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::testing {

inline std::string verbatim(std::string_view path) {
    return "\\\\?\\" + std::string(path);
}

} // namespace pimbel::testing
