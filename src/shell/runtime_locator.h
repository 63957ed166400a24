// Finding the installed Evergreen WebView2 runtime through its update-client registrations, machine
// wide and per user. None when no registration names an existing runtime library.
#pragma once

#include <optional>

#include "shell/runtime_choice.h"

namespace pimbel::shell {

std::optional<RuntimeChoice> find_installed_runtime();

} // namespace pimbel::shell
