// The application's version, shared by the commands and the reports that print it. Its value is
// generated from the project version (src/core/app_identity.cpp.in, cmake/version.cmake).
#pragma once

#include <string_view>

namespace pimbel::core {

extern const std::string_view app_version;

} // namespace pimbel::core
