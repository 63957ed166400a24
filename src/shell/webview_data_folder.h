// The folder where the web view keeps its profile: %LOCALAPPDATA%\PimbelUninstaller\WebView2, kept
// apart from the configuration folder, and WebView2-elevated beside it for an elevated run, whose
// browser processes must not share a profile with an unelevated run's. Elevated with another
// account's credentials, the browser processes still run as the desktop's owner: the folder then lies
// in that owner's profile and is made as that owner where possible. Preparing it answers the reason
// when it cannot be made.
#pragma once

#include <windows.h>

#include <string>

#include "platform/result.h"
#include "shell/data_folder_rule.h"

namespace pimbel::shell {

// Plans the folder for this process and its desktop, creates it and any missing parent; answers
// its path, or the sentence saying why not.
platform::Result<std::wstring, std::string> prepare_webview_data_folder(bool elevated);

// Creates the planned folder; one in another account's profile as that account when `act_as` (its
// token) lets this process act as it, else only where no link leads the creation elsewhere.
platform::Result<std::wstring, std::string> create_data_folder(const DataFolderPlan& plan, HANDLE act_as);

} // namespace pimbel::shell
