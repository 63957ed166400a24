#include "shell/data_folder_rule.h"

#include "core/text.h"

namespace pimbel::shell {

namespace {

std::string below(std::string_view base, std::string_view leaf) {
    std::string path(base);
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    return path + "PimbelUninstaller\\" + std::string(leaf);
}

} // namespace

bool runs_as_other_account(const DataFolderAccounts& accounts) {
    return !accounts.desktop_sid.empty() && !accounts.process_sid.empty() &&
           core::to_lower(accounts.desktop_sid) != core::to_lower(accounts.process_sid);
}

platform::Result<DataFolderPlan, std::string> plan_data_folder(const DataFolderAccounts& accounts,
                                                               std::string_view own_local,
                                                               std::string_view desktop_local) {
    if (!accounts.elevated) {
        return DataFolderPlan{below(own_local, "WebView2"), {}};
    }
    // Elevated browser processes must not share a profile with an unelevated run's.
    if (!runs_as_other_account(accounts)) {
        return DataFolderPlan{below(own_local, "WebView2-elevated"), {}};
    }
    // The browser processes run as the desktop's owner and cannot reach this account's profile: the
    // folder goes below the owner's own, where the owner has full access.
    if (desktop_local.empty()) {
        return platform::Failure{std::string("以另一个账户的管理员身份运行时，找不到当前登录账户的本地应用数"
                                             "据文件夹：请用管理员账户登录 Windows 后再运行澄岚")};
    }
    return DataFolderPlan{below(desktop_local, "WebView2-elevated"), accounts.desktop_sid};
}

} // namespace pimbel::shell
