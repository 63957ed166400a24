/*
 * Defines the strict conversions declared with ArgType. Strings, booleans and string lists go
 * through the core JSON helpers, and the 32-bit unsigned case checks its range here.
 */
#include "bridge/arg_types.h"

#include <limits>

#include "core/json_values.h"

namespace pimbel::bridge {

std::optional<std::string> ArgType<std::string>::from_json(const core::Json& value) {
    return core::json_string(value);
}

std::optional<bool> ArgType<bool>::from_json(const core::Json& value) {
    return core::json_bool(value);
}

std::optional<std::uint32_t> ArgType<std::uint32_t>::from_json(const core::Json& value) {
    // Floats (64.0, 1e2) are refused like any other non-integer; -0 parses as a signed zero.
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    // Unsigned JSON integers need only the upper bound: 4294967296 yields none.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= std::numeric_limits<std::uint32_t>::max()) {
            return static_cast<std::uint32_t>(n);
        }
        return std::nullopt;
    }
    // Signed integers need both bounds: -1 yields none, and 5 yields 5.
    const auto n = value.get<std::int64_t>();
    if (n >= 0 && n <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(n);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>>
ArgType<std::vector<std::string>>::from_json(const core::Json& value) {
    return core::json_string_list(value);
}

} // namespace pimbel::bridge
