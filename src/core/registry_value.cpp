/*
 * Turns a registry value's raw bytes into text or a 32-bit number. Text is assembled as
 * little-endian UTF-16 units up to the first zero unit, converted to UTF-8, then expanded through
 * the environment lookup. A dword is assembled byte by byte in the order its type names.
 */
#include "core/registry_value.h"

#include "core/text.h"

namespace pimbel::core {

std::optional<std::string> decode_string_value(const RegistryValue& value, const EnvLookup& env) {
    switch (value.type) {
    case reg_sz:
    case reg_expand_sz:
    case reg_link:
    case reg_multi_sz:
        break;
    default:
        return std::nullopt;
    }
    std::u16string units;
    units.reserve(value.data.size() / 2);
    // An odd trailing byte is dropped, since the loop needs both bytes of a unit.
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    return expand_env_refs(utf16_to_utf8(units), env);
}

std::uint32_t decode_dword_value(const RegistryValue& value) {
    if (value.data.size() != 4) {
        return 0;
    }
    const auto& b = value.data;
    if (value.type == reg_dword) {
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }
    if (value.type == reg_dword_big_endian) {
        return std::uint32_t{b[3]} | std::uint32_t{b[2]} << 8 | std::uint32_t{b[1]} << 16 |
               std::uint32_t{b[0]} << 24;
    }
    return 0;
}

} // namespace pimbel::core
