// The full path of the running executable. Failure answers the system error code.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace pimbel::platform {

// The path, or the error code of GetModuleFileNameW.
std::variant<std::wstring, std::uint32_t> executable_path();

} // namespace pimbel::platform
