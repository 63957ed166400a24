// The web view host in this process against the fake runtime, on the fake runtime's clock: how long
// an unresponsive page is left alone, that no crash ends the host while work runs that must outlive
// the page, and that the browser processes can write the data folder as the account they run as.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/wide.h"
#include "shell/data_folder_rule.h"
#include "shell/desktop_account.h"
#include "shell/webview_data_folder.h"
#include "shell/webview_host.h"
#include "support/fake_runtime.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

namespace fs = std::filesystem;
using shell::WebViewHost;

struct Outcome {
    std::vector<std::string> log;
    std::vector<std::string> failures;
    bool ended = false; // the page asked to close

    int count(const std::string& prefix) const {
        int found = 0;
        for (const std::string& line : log) {
            found += line.starts_with(prefix) ? 1 : 0;
        }
        return found;
    }
    std::string all() const {
        std::string text;
        for (const std::string& line : log) {
            text += line + "\n";
        }
        for (const std::string& failure : failures) {
            text += "failure: " + failure + "\n";
        }
        return text;
    }
};

class PageRecoveryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        require_wine();
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        root_ = new fs::path(fs::path(temp) / ("pimbel-recovery-" + std::to_string(GetCurrentProcessId())));
        fs::create_directories(*root_ / "data");
        // Read once, when the fake first writes.
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW_LOG", (*root_ / "fake.log").c_str());
    }
    static void TearDownTestSuite() {
        // From the Unix side, which never follows the link a test made.
        remove_test_tree(root_->wstring());
        delete root_;
    }

    // Hosts the page until it asks to close, the host gives up, or the time is up.
    static Outcome host(const wchar_t* scenario, bool work_running) {
        return host(scenario, work_running, (*root_ / "data").wstring());
    }
    static Outcome host(const wchar_t* scenario, bool work_running, const std::wstring& data_folder) {
        const platform::com_apartment apartment;
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", scenario);
        fs::remove(*root_ / "fake.log");
        const auto loaded =
            shell::RuntimeLibrary::load(fake_runtime_library(), shell::RuntimeKind::evergreen);
        EXPECT_TRUE(loaded.ok());
        HMODULE fake = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
        const auto reset =
            reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(fake, "FakeResetScenario")));
        const auto clock = reinterpret_cast<ULONGLONG (*)()>(
            reinterpret_cast<void*>(GetProcAddress(fake, "FakeClockMilliseconds")));
        if (!loaded.ok() || reset == nullptr || clock == nullptr) {
            ADD_FAILURE() << "the fake runtime is not usable";
            return {};
        }
        reset();

        Outcome outcome;
        HWND parent = CreateWindowExW(0, L"STATIC", L"recovery", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        std::unique_ptr<WebViewHost> view;
        view = std::make_unique<WebViewHost>(
            parent, WebViewHost::Hooks{
                        .files = [](std::string_view) { return std::optional<page::PageFile>(); },
                        .on_message =
                            [&](std::string message, std::uint64_t load) {
                                if (message.find("\"window\"") != std::string::npos) {
                                    outcome.ended = true;
                                    return;
                                }
                                view->post_json(R"({"echo":)" + message + "}", load);
                            },
                        .on_failure =
                            [&](std::string reason) {
                                outcome.failures.push_back(std::move(reason));
                                outcome.ended = true;
                            },
                        .find_runtime =
                            [] {
                                auto library = shell::RuntimeLibrary::load(fake_runtime_library(),
                                                                           shell::RuntimeKind::evergreen);
                                return platform::Result<shell::LoadedRuntime, std::string>(
                                    shell::LoadedRuntime{*library, fake_runtime_version});
                            },
                        .work_running = [work_running] { return work_running; },
                        .clock = clock,
                    });
        view->start(data_folder, "index.html");
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (!outcome.ended && GetTickCount64() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
        }
        EXPECT_TRUE(outcome.ended) << "the page neither closed nor failed";
        view->shut_down();
        view.reset();
        DestroyWindow(parent);
        std::istringstream in(read_file(*root_ / "fake.log"));
        for (std::string line; std::getline(in, line);) {
            outcome.log.push_back(line);
        }
        return outcome;
    }

    static fs::path* root_;
};

fs::path* PageRecoveryTest::root_ = nullptr;

TEST_F(PageRecoveryTest, ReloadsAPageOnlyAfterThirtySecondsOfUnresponsivenessAndNeverGivesUpOverIt) {
    struct Case {
        const wchar_t* scenario;
        int reports;
        int reloads;
    };
    for (const Case& c :
         {Case{L"unresponsive-20", 5, 0}, Case{L"unresponsive-35", 8, 1}, Case{L"unresponsive-65", 14, 2}}) {
        const Outcome outcome = host(c.scenario, false);
        const std::string scenario = platform::from_wide(c.scenario);
        EXPECT_TRUE(outcome.failures.empty()) << scenario << outcome.all();
        EXPECT_EQ(outcome.count("process failed kind=2"), c.reports) << scenario << outcome.all();
        EXPECT_EQ(outcome.count("reload"), c.reloads) << scenario << outcome.all();
        // The page spoke after the last report and was answered.
        EXPECT_EQ(outcome.count(R"(post ui {"echo":{"id":2,)"), 1) << scenario << outcome.all();
    }
}

TEST_F(PageRecoveryTest, KeepsRecoveringFromCrashesWhileAnUninstallOrACleaningRuns) {
    struct Case {
        const wchar_t* scenario;
        bool work_running;
        const char* counted;
        int count;
        bool gives_up;
    };
    const Case cases[] = {
        {L"render-loop-5", true, "reload", 5, false},
        {L"browser-loop-5", true, "create environment:", 6, false},
        // Without such work the fourth crash in a row is the end.
        {L"render-loop-5", false, "reload", 3, true},
    };
    for (const Case& c : cases) {
        const Outcome outcome = host(c.scenario, c.work_running);
        const std::string scenario = platform::from_wide(c.scenario) + (c.work_running ? " (busy)" : "");
        EXPECT_EQ(outcome.count(c.counted), c.count) << scenario << outcome.all();
        EXPECT_EQ(outcome.failures.size(), c.gives_up ? 1u : 0u) << scenario << outcome.all();
        if (!c.gives_up) {
            EXPECT_EQ(outcome.count(R"(post ui {"echo":{"id":1,)"), 1) << scenario << outcome.all();
            EXPECT_EQ(outcome.count(R"(post ui {"notice":"reloaded"})"), 1) << scenario << outcome.all();
        }
    }
}

TEST_F(PageRecoveryTest, ADataFolderForAnotherAccountsBrowserProcessesIsOneThatAccountCanWrite) {
    // Elevated with an administrator's credentials, the browser processes run as the user at the
    // desktop: an account other than this process's, with a profile of its own.
    const std::string self = shell::process_account_sid();
    ASSERT_FALSE(self.empty());
    const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1013";
    const fs::path own = *root_ / "own-local";
    const fs::path desktop = *root_ / "user-local";
    fs::create_directories(desktop);
    struct Case {
        const char* what;
        std::string desktop_sid;
        fs::path expected;
        const char* writable;
    };
    const Case cases[] = {
        // The folder of an elevated run as the desktop's owner lies in this account's profile,
        // which the other account cannot write: so the check tells a folder it cannot use.
        {"elevated as the desktop's owner", self, own / "PimbelUninstaller" / "WebView2-elevated", "0"},
        {"elevated as another account", user, desktop / "PimbelUninstaller" / "WebView2-elevated", "1"},
    };
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW_ACCOUNT", platform::to_wide(user).c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW_ACCOUNT_HOME", desktop.c_str());
    for (const Case& c : cases) {
        const auto plan =
            shell::plan_data_folder({true, self, c.desktop_sid}, platform::from_wide(own.wstring()),
                                    platform::from_wide(desktop.wstring()));
        ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.error();
        const auto folder = shell::create_data_folder(*plan, nullptr);
        ASSERT_TRUE(folder.ok()) << c.what << ": " << folder.error();
        EXPECT_EQ(fs::path(*folder), c.expected) << c.what;
        const Outcome outcome = host(L"close", false, *folder);
        EXPECT_EQ(outcome.count(std::string("data folder writable by ") + user + "=" + c.writable), 1)
            << c.what << "\n"
            << outcome.all();
        EXPECT_EQ(outcome.count(R"(post ui {"echo":{"id":1,)"), 1) << c.what << outcome.all();
    }
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW_ACCOUNT", nullptr);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW_ACCOUNT_HOME", nullptr);
}

TEST_F(PageRecoveryTest, RefusesAFolderForAnotherAccountThatALinkLeadsElsewhere) {
    // The user's profile is the user's to arrange: a link where the folder would go must not carry an
    // administrator's creation elsewhere.
    const fs::path desktop = *root_ / "linked-local";
    const fs::path target = *root_ / "elsewhere";
    fs::create_directories(desktop);
    fs::create_directories(target);
    make_symlink((desktop / "PimbelUninstaller").wstring(), target.wstring());
    const auto plan = shell::plan_data_folder({true, shell::process_account_sid(), "S-1-5-21-1-2-3-1013"},
                                              "C:\\own", platform::from_wide(desktop.wstring()));
    ASSERT_TRUE(plan.ok()) << plan.error();
    const auto folder = shell::create_data_folder(*plan, nullptr);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "网页视图数据文件夹（" + plan->path + "）指向了别处，已拒绝使用");
}

} // namespace
} // namespace pimbel::testing
