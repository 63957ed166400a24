// The web view host in this process against the fake runtime, on the fake runtime's clock: how long
// an unresponsive page is left alone, and that no crash ends the host while work runs that must
// outlive the page.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/wide.h"
#include "shell/webview_host.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

namespace fs = std::filesystem;
using shell::WebViewHost;

constexpr char fake_version[] = PIMBEL_FAKE_RUNTIME_VERSION;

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
        std::error_code ignored;
        fs::remove_all(*root_, ignored);
        delete root_;
    }

    static std::string library_path() {
        return platform::from_wide(exe_folder()) + "\\..\\fake_runtime\\" + fake_version +
               "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    }

    // Hosts the page until it asks to close, the host gives up, or the time is up.
    static Outcome host(const wchar_t* scenario, bool work_running) {
        const platform::com_apartment apartment;
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", scenario);
        fs::remove(*root_ / "fake.log");
        const auto loaded = shell::RuntimeLibrary::load(library_path(), shell::RuntimeKind::evergreen);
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
                                auto library = shell::RuntimeLibrary::load(library_path(),
                                                                           shell::RuntimeKind::evergreen);
                                return platform::Result<shell::LoadedRuntime, std::string>(
                                    shell::LoadedRuntime{*library, fake_version});
                            },
                        .work_running = [work_running] { return work_running; },
                        .clock = clock,
                    });
        view->start((*root_ / "data").wstring(), "index.html");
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

} // namespace
} // namespace pimbel::testing
