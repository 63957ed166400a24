// Finding the WebView2 runtime on this machine: a fixed-version folder named by the environment or
// by policy, else the newest Evergreen runtime registered by its update client for any channel,
// machine wide or per user. None when no candidate names a usable runtime library.
#pragma once

#include <optional>
#include <string>

#include "platform/result.h"
#include "shell/runtime_choice.h"
#include "shell/runtime_library.h"

namespace pimbel::shell {

std::optional<RuntimeChoice> find_installed_runtime();

// The runtime found now, loaded: searched afresh for every creation, because an update of the
// runtime removes the version found earlier. Fails with the reason, a Chinese sentence part.
struct LoadedRuntime {
    RuntimeLibrary library;
    std::string version;
};
platform::Result<LoadedRuntime, std::string> load_installed_runtime();

} // namespace pimbel::shell
