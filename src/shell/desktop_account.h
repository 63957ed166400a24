// Who owns the desktop (the account whose Explorer shows the shell window, and as whom the web
// view's browser processes run) and who this process runs as. Nothing here fails: what cannot be
// told is left empty.
#pragma once

#include <windows.h>

#include <string>

#include "platform/unique_handle.h"

namespace pimbel::shell {

struct DesktopAccount {
    std::string sid;               // empty when it cannot be told
    std::wstring local_app_data;   // the account's local application data folder, or empty
    platform::unique_handle token; // its token, when this process may act as that account
};

DesktopAccount find_desktop_account();

// The SID of the account this process runs as, or empty.
std::string process_account_sid();

} // namespace pimbel::shell
