// Where the web view keeps its profile, from who runs the program and who owns the desktop. The
// runtime starts its browser processes as the desktop's owner even when this process runs elevated
// with another account's credentials, so then the folder must lie in that owner's profile. Portable:
// paths are Windows paths in UTF-8; nothing is created here.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace pimbel::shell {

struct DataFolderAccounts {
    bool elevated = false;
    std::string process_sid; // the account this process runs as ("S-1-5-21-…")
    std::string desktop_sid; // the account that owns the desktop; empty when it cannot be told
};

struct DataFolderPlan {
    std::string path;
    // The account whose profile holds the folder when that is not this process's (its SID): the
    // folder is made as that account where this process may act as it. Empty otherwise.
    std::string owner_sid;
};

// `own_local`: this account's local application data folder; `desktop_local`: the desktop owner's
// (empty when unknown). Fails with the sentence saying what to do when no folder fits.
platform::Result<DataFolderPlan, std::string> plan_data_folder(const DataFolderAccounts& accounts,
                                                               std::string_view own_local,
                                                               std::string_view desktop_local);

// True when the process runs as another account than the desktop's owner. SIDs compare without
// regard to case; an unknown account is taken to be the same.
bool runs_as_other_account(const DataFolderAccounts& accounts);

} // namespace pimbel::shell
