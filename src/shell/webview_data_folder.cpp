/*
 * Creates the folder where the web view keeps its data, finding this process's local application
 * data folder and, in an elevated run, the desktop account's. prepare_webview_data_folder gathers
 * the accounts and asks plan_data_folder for a path. It then hands that plan and the desktop
 * account's token to create_data_folder. When the plan names an owner SID, the folder is made
 * while impersonating that token. If impersonation did not take, the made folder is checked
 * against links. Each failure comes back as a sentence naming the folder.
 */
#include "shell/webview_data_folder.h"

#include <shlobj.h>

#include "force/path_keys.h"
#include "platform/com.h"
#include "platform/environment.h"
#include "platform/final_path.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "shell/desktop_account.h"

namespace pimbel::shell {

namespace {

// Prefers a set, non-empty LOCALAPPDATA variable and falls back to the known-folder lookup;
// answers none when both fail.
std::optional<std::wstring> local_app_data() {
    if (const std::optional<std::string> value = platform::get_environment_variable("LOCALAPPDATA");
        value && !value->empty()) {
        return platform::to_wide(*value);
    }
    platform::cotaskmem_string known;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, known.put())) && known) {
        return std::wstring(known.get());
    }
    return std::nullopt;
}

// Acts as another account until destroyed; does nothing when that cannot be done.
class Impersonation {
public:
    // Active only when a token was given and ImpersonateLoggedOnUser succeeded, so the destructor
    // reverts only an impersonation this object began.
    explicit Impersonation(HANDLE token) : active_(token != nullptr && ImpersonateLoggedOnUser(token)) {}
    ~Impersonation() {
        if (active_) {
            RevertToSelf();
        }
    }
    Impersonation(const Impersonation&) = delete;
    Impersonation& operator=(const Impersonation&) = delete;
    bool active() const { return active_; }

private:
    bool active_;
};

// Made with this process's rights in a folder another account controls, a link anywhere on the way
// could have led the creation elsewhere: the folder must be where its path says.
bool made_where_named(const std::wstring& path) {
    // Zero access with backup semantics opens a directory just to read its final path; sharing
    // everything keeps others from being blocked.
    const platform::unique_file folder(
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) {
        return false;
    }
    const auto final_path = platform::handle_final_path(folder.get());
    const auto given = platform::full_path_as_given(platform::from_wide(path));
    // A missing final or given path counts as a mismatch; otherwise both must reduce to the same
    // folder_key.
    return final_path && given &&
           force::folder_key(platform::from_wide(*final_path)) == force::folder_key(*given);
}

} // namespace

platform::Result<std::wstring, std::string> create_data_folder(const DataFolderPlan& plan, HANDLE act_as) {
    const std::wstring path = platform::to_wide(plan.path);
    // In another account's profile, what is made there is made as that account where we may.
    const Impersonation as_owner(plan.owner_sid.empty() ? nullptr : act_as);
    // Creates any missing parents too; an already existing folder is accepted as success.
    const int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS) {
        return platform::Failure{"无法创建网页视图数据文件夹（" + plan.path + "）：" +
                                 platform::system_error_text(static_cast<std::uint32_t>(result))};
    }
    // Checked only for another account's folder made without impersonation, when creation ran with
    // this process's own rights.
    if (!plan.owner_sid.empty() && !as_owner.active() && !made_where_named(path)) {
        return platform::Failure{"网页视图数据文件夹（" + plan.path + "）指向了别处，已拒绝使用"};
    }
    return path;
}

platform::Result<std::wstring, std::string> prepare_webview_data_folder(bool elevated) {
    // When not elevated, both SIDs stay empty and the default desktop leaves a null token and an
    // empty folder.
    DataFolderAccounts accounts{elevated, {}, {}};
    DesktopAccount desktop;
    if (elevated) {
        accounts.process_sid = process_account_sid();
        desktop = find_desktop_account();
        accounts.desktop_sid = desktop.sid;
    }
    const std::optional<std::wstring> own = local_app_data();
    // A missing own folder is fatal only when the run does not use another account's; the plan
    // otherwise gets an empty string.
    if (!own && !runs_as_other_account(accounts)) {
        return platform::Failure{std::string("无法确定本地应用数据文件夹")};
    }
    const auto plan = plan_data_folder(accounts, own ? platform::from_wide(*own) : std::string(),
                                       platform::from_wide(desktop.local_app_data));
    if (!plan) {
        return platform::Failure{plan.error()};
    }
    // desktop still owns the token; create_data_folder only uses it during the call.
    return create_data_folder(*plan, desktop.token.get());
}

} // namespace pimbel::shell
