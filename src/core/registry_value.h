// Registry values as raw type + bytes, and the rules that turn them into texts and numbers.
// Unusable values give "absent" (texts) or 0 (numbers); decoding never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/env_refs.h"

namespace pimbel::core {

// Registry value types, as numbered by Windows.
enum RegistryType : std::uint32_t {
    reg_none = 0,
    reg_sz = 1,
    reg_expand_sz = 2,
    reg_binary = 3,
    reg_dword = 4,
    reg_dword_big_endian = 5,
    reg_link = 6,
    reg_multi_sz = 7,
    reg_qword = 11,
};

struct RegistryValue {
    std::uint32_t type = reg_none;
    std::vector<std::uint8_t> data;
};

// Text of a string-typed value: UTF-16LE up to the first NUL (the first string of a multi-string),
// converted to UTF-8 with U+FFFD for unpaired surrogates, then %NAME% references expanded for every
// string type. Numbers and byte arrays are never turned into text.
std::optional<std::string> decode_string_value(const RegistryValue& value, const EnvLookup& env);

// A 4-byte REG_DWORD (little-endian) or REG_DWORD_BIG_ENDIAN; anything else is 0.
std::uint32_t decode_dword_value(const RegistryValue& value);

} // namespace pimbel::core
