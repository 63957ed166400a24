// The build's stand-in for the WebView2 runtime (fake_webview/): its version and its library.
#pragma once

#include <string>

#include "platform/wide.h"
#include "support/sandbox.h"

namespace pimbel::testing {

// The executables that include this are built with the version the stand-in is laid out under.
inline constexpr char fake_runtime_version[] = PIMBEL_FAKE_RUNTIME_VERSION;

// The stand-in's browser library, as the build lays it out beside the test executables.
inline std::string fake_runtime_library() {
    return platform::from_wide(exe_folder()) + "\\..\\fake_runtime\\" + fake_runtime_version +
           "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

} // namespace pimbel::testing
