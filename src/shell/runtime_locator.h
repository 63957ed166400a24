// Finding the WebView2 runtime on this machine: a fixed-version folder named by the environment or
// by policy, else the newest Evergreen runtime registered by its update client for any channel,
// machine wide or per user. None when no candidate names a usable runtime library.
#pragma once

#include <optional>

#include "shell/runtime_choice.h"

namespace pimbel::shell {

std::optional<RuntimeChoice> find_installed_runtime();

} // namespace pimbel::shell
