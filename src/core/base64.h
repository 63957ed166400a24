// Standard Base64 (RFC 4648 alphabet, '=' padding) of a byte sequence.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pimbel::core {

std::string base64_encode(std::span<const std::uint8_t> bytes);

} // namespace pimbel::core
