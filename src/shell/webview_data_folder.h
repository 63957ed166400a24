// The folder where the web view keeps its profile: %LOCALAPPDATA%\PimbelUninstaller\WebView2, kept
// apart from the configuration folder, and WebView2-elevated beside it for an elevated run, whose
// browser processes must not share a profile with an unelevated run's. Creating it answers the
// reason when it cannot be made.
#pragma once

#include <optional>
#include <string>

namespace pimbel::shell {

struct DataFolder {
    std::wstring path;
    std::string failure; // empty when the folder exists
};

// Creates the folder and any missing parent.
DataFolder prepare_webview_data_folder(bool elevated);

} // namespace pimbel::shell
