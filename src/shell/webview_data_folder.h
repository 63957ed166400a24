// The folder where the web view keeps its profile: %LOCALAPPDATA%\PimbelUninstaller\WebView2, kept
// apart from the configuration folder. Creating it answers the reason when it cannot be made.
#pragma once

#include <string>

#include "platform/result.h"

namespace pimbel::shell {

// Creates the folder and any missing parent; answers its path, or the sentence saying why not.
platform::Result<std::wstring, std::string> prepare_webview_data_folder();

} // namespace pimbel::shell
