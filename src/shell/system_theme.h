// What Windows says about the look of applications: the user's app theme and the system's build
// number. Both read without failing: a missing value is the light theme, an unknown build 0.
#pragma once

#include <cstdint>

namespace pimbel::shell {

// AppsUseLightTheme of the current user is 0.
bool read_system_dark();

// The build number of the running Windows, as the kernel reports it (no compatibility shim).
std::uint32_t windows_build();

} // namespace pimbel::shell
