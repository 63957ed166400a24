// The options object the runtime reads while it creates the environment. It asks for the found
// runtime's own version as the oldest compatible one and leaves every other option at its default.
#pragma once

#include <string>

#include "platform/com.h"
#include "shell/webview2_api.h"

namespace pimbel::shell {

platform::com_ptr<ICoreWebView2EnvironmentOptions>
make_environment_options(const std::wstring& target_browser_version);

} // namespace pimbel::shell
