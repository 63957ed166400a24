// The web view's data folder: the account's own profile for a run as the desktop's owner, the
// owner's profile for a run elevated with another account's credentials.
#include <gtest/gtest.h>

#include <string>

#include "shell/data_folder_rule.h"

namespace pimbel::shell {
namespace {

// The two SIDs differ only in their last part. own is the running account's local app data;
// desktop is the desktop owner's, written with a trailing backslash that the planned path must not
// double.
constexpr char user[] = "S-1-5-21-1111-2222-3333-1001";
constexpr char admin[] = "S-1-5-21-1111-2222-3333-500";
constexpr char own[] = "C:\\Users\\admin\\AppData\\Local";
constexpr char desktop[] = "C:\\Users\\user\\AppData\\Local\\";

TEST(DataFolderRule, TakesTheProfileOfTheAccountWhoseBrowserProcessesUseIt) {
    struct Case {
        const char* what;
        DataFolderAccounts accounts;
        const char* desktop_local;
        const char* path;
        const char* owner;
    };
    // The case names show the fields as the elevated flag, the process account and the desktop
    // owner. Every elevated run gets the separate -elevated folder. Only when the two SIDs differ,
    // compared without case, does the folder move to the owner's profile, with owner_sid naming
    // that owner. An unknown owner keeps the own profile.
    const Case cases[] = {
        {"a plain run",
         {false, admin, user},
         desktop,
         "C:\\Users\\admin\\AppData\\Local\\PimbelUninstaller\\WebView2",
         ""},
        {"elevated as the desktop's owner",
         {true, user, user},
         desktop,
         "C:\\Users\\admin\\AppData\\Local\\PimbelUninstaller\\WebView2-elevated",
         ""},
        {"SIDs differing only in case",
         {true, "s-1-5-21-1111-2222-3333-1001", user},
         desktop,
         "C:\\Users\\admin\\AppData\\Local\\PimbelUninstaller\\WebView2-elevated",
         ""},
        {"the desktop's owner unknown",
         {true, admin, ""},
         "",
         "C:\\Users\\admin\\AppData\\Local\\PimbelUninstaller\\WebView2-elevated",
         ""},
        {"elevated with another account's credentials",
         {true, admin, user},
         desktop,
         "C:\\Users\\user\\AppData\\Local\\PimbelUninstaller\\WebView2-elevated",
         user},
    };
    for (const Case& c : cases) {
        const auto plan = plan_data_folder(c.accounts, own, c.desktop_local);
        ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.error();
        EXPECT_EQ(plan->path, c.path) << c.what;
        EXPECT_EQ(plan->owner_sid, c.owner) << c.what;
    }
}

TEST(DataFolderRule, SaysWhatToDoWhenTheDesktopOwnersProfileCannotBeFound) {
    // A run elevated as another account whose owner profile is unknown fails with a message for
    // the user instead of falling back to the own profile, and the exact text is checked.
    const auto plan = plan_data_folder({true, admin, user}, own, "");
    ASSERT_FALSE(plan.ok());
    EXPECT_EQ(plan.error(), "以另一个账户的管理员身份运行时，找不到当前登录账户的本地应用数据文件夹：请用管理"
                            "员账户登录 Windows 后再运行澄岚");
}

} // namespace
} // namespace pimbel::shell
