// The folder where the web view keeps its profile: %LOCALAPPDATA%\PimbelUninstaller\WebView2, kept
// apart from the configuration folder, and WebView2-elevated beside it for an elevated run, whose
// browser processes must not share a profile with an unelevated run's. Creating it answers the
// reason when it cannot be made.
#pragma once

#include <string>

#include "platform/result.h"

namespace pimbel::shell {

// Creates the folder and any missing parent; answers its path, or the sentence saying why not.
platform::Result<std::wstring, std::string> prepare_webview_data_folder(bool elevated);

} // namespace pimbel::shell
