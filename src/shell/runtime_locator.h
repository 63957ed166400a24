// Finding the WebView2 runtime on this machine as the system's loader does (runtime_choice.h), with
// this process's elevation deciding which sources count. Fails with the reason, a Chinese sentence
// part.
#pragma once

#include <optional>
#include <string>

#include "platform/result.h"
#include "shell/runtime_choice.h"
#include "shell/runtime_library.h"

namespace pimbel::shell {

platform::Result<RuntimeChoice, std::string> find_installed_runtime();

// The runtime found now, loaded: searched afresh for every creation, because an update of the
// runtime removes the version found earlier. Fails with the reason, a Chinese sentence part.
struct LoadedRuntime {
    RuntimeLibrary library;
    std::string version;
};
platform::Result<LoadedRuntime, std::string> load_installed_runtime();

} // namespace pimbel::shell
