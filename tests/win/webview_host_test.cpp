// PimbelClean.exe against a fake WebView2 runtime (tests/win/fake_webview): finding the runtime,
// creating environment, controller and view, serving the page, passing messages, the window and its
// operations, releasing everything at the end, and each way start-up can fail.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_start.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "shell/theme_rules.h"
#include "shell/webview_data_folder.h"
#include "support/fake_runtime.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

namespace fs = std::filesystem;
using platform::unique_handle;

// Registry subkeys, relative to Software (per user) or SOFTWARE\WOW6432Node (machine).
// register_runtime writes a version ("pv") and a "location" under them, and remove_registrations
// deletes them under every root. The identifiers are used as they stand.
constexpr wchar_t client_key[] = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// The channel the tests call beta. A registration here must still be found, but it must not win
// over the stable one.
constexpr wchar_t beta_client_key[] =
    L"Microsoft\\EdgeUpdate\\Clients\\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
// In one registration form, the runtime folder is given as an "EBWebView" value under this key.
constexpr wchar_t client_state_key[] =
    L"Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// Under this key, a BrowserExecutableFolder subkey maps a program's file name to a runtime folder,
// for the user or the machine.
constexpr wchar_t policy_key[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2";
// The origin the host serves its page from. The fake logs it in its navigation and resource lines.
constexpr char origin[] = "https://pimbelclean.localhost";

// Splits at '\n' with getline. A final newline adds no empty line, and a '\r' would stay part of
// its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// GetEnvironmentVariableW returns the number of characters copied, excluding the terminator, or 0
// when the variable is unset. An unset variable therefore yields an empty string. 32768 characters
// fits the largest possible value.
std::wstring get_variable(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
    return value;
}

// A "window iconic=… zoomed=… bounds l t r b client l t r b" line of the fake's log.
struct WindowState {
    // Left, top, right, bottom of the page's area and of the window's client area, in that order.
    std::array<int, 4> bounds{};
    std::array<int, 4> client{};
};
// Returns a value only when all ten numbers parse. iconic and zoomed are read only so the format
// matches; callers locate the line by its prefix first.
std::optional<WindowState> window_state(const std::string& line) {
    WindowState s;
    int iconic = 0, zoomed = 0;
    const int read =
        std::sscanf(line.c_str(), "window iconic=%d zoomed=%d bounds %d %d %d %d client %d %d %d %d", &iconic,
                    &zoomed, &s.bounds[0], &s.bounds[1], &s.bounds[2], &s.bounds[3], &s.client[0],
                    &s.client[1], &s.client[2], &s.client[3]);
    return read == 10 ? std::optional(s) : std::nullopt;
}

// What a finished run leaves: its exit code and everything it wrote to standard error.
struct Ended {
    DWORD exit_code = 0;
    std::string err;
};

// Runs PimbelClean.exe from the test program's folder as a child process. A Product that is
// destroyed while the child still runs terminates it, so a failed assertion does not leave the
// product running into the next test.
class Product {
public:
    // Started with standard error going to a file, so nothing has to drain a pipe meanwhile.
    explicit Product(const fs::path& err_file) : err_file_(err_file) {
        // CREATE_ALWAYS empties the file from any earlier run. This local handle closes when the
        // constructor returns; the child keeps the copy it was given.
        unique_handle err(CreateFileW(err_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        platform::ProcessStart start;
        // The command line is only the quoted program path, with no arguments.
        start.command_line = L"\"" + exe_folder() + L"\\PimbelClean.exe\"";
        // Standard input and output are not connected; only standard error goes to the file.
        start.std_handles = platform::StandardHandles{nullptr, nullptr, err.get()};
        auto started = platform::start_process(start);
        if (!started) {
            // Without a process no test here can proceed, so the whole test program stops.
            std::abort();
        }
        process_ = std::move(started->process);
    }
    ~Product() {
        // A zero timeout only polls whether the process has already ended.
        if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.get(), 1);
        }
    }

    // Waits for the end; a product still running after the limit has hung and is ended.
    Ended finish() {
        Ended run;
        // Limit of 60000 ms. The failure is recorded, but the run is still collected so its
        // standard error can be read.
        if (WaitForSingleObject(process_.get(), 60000) != WAIT_OBJECT_0) {
            TerminateProcess(process_.get(), 1);
            ADD_FAILURE() << "PimbelClean.exe did not end";
        }
        // TerminateProcess does not wait for the process to end, so this wait makes the exit code
        // final before it is read.
        WaitForSingleObject(process_.get(), INFINITE);
        GetExitCodeProcess(process_.get(), &run.exit_code);
        run.err = read_file(err_file_);
        return run;
    }

    // The product's main window once it is visible.
    HWND wait_for_window() {
        // Polls up to 400 times, about 20 s at 50 ms each. It stops early if the process ends, and
        // returns nullptr if no visible window of class "PimbelClean.Main" appeared.
        for (int i = 0; i < 400; ++i) {
            HWND window = FindWindowW(L"PimbelClean.Main", nullptr);
            if (window != nullptr && IsWindowVisible(window)) {
                return window;
            }
            if (WaitForSingleObject(process_.get(), 50) == WAIT_OBJECT_0) {
                break;
            }
        }
        return nullptr;
    }

private:
    fs::path err_file_;
    unique_handle process_;
};

class WebViewHostTest : public ::testing::Test {
protected:
    // Each test gets its own root under the temp folder, named by process id and test name.
    // LOCALAPPDATA and APPDATA point inside that root, so the product's data and settings folders
    // land there. Scenario and executable-folder variables are cleared and old registrations
    // removed. Only the fake runtime's files are installed; each test registers what it needs.
    void SetUp() override {
        require_wine();
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        root_ = fs::path(temp) / ("pimbel-webview-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        local_ = root_ / "local";
        roaming_ = root_ / "roaming";
        log_ = root_ / "fake.log";
        err_ = root_ / "stderr.txt";
        fs::remove_all(root_);
        fs::create_directories(local_);
        fs::create_directories(roaming_);
        SetEnvironmentVariableW(L"LOCALAPPDATA", local_.c_str());
        SetEnvironmentVariableW(L"APPDATA", roaming_.c_str());
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW_LOG", log_.c_str());
        // Passing null removes the variable, so the fake runs its default scenario unless a test
        // sets one.
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", nullptr);
        SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
        remove_registrations();
        install_copy(fake_runtime_version);
    }
    void TearDown() override {
        // Registry keys live outside the root folder, so they are removed separately. Errors while
        // deleting the folder are ignored so TearDown never fails.
        remove_registrations();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static void remove_registrations() {
        // Each key is deleted under all three places a registration can sit: per user, machine
        // WOW6432Node and machine SOFTWARE.
        for (const wchar_t* key : {client_key, beta_client_key, client_state_key}) {
            delete_key_tree(HKEY_CURRENT_USER, std::wstring(L"Software\\") + key);
            delete_key_tree(HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\WOW6432Node\\") + key);
            delete_key_tree(HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\") + key);
        }
        delete_key_tree(HKEY_CURRENT_USER, policy_key);
        delete_key_tree(HKEY_LOCAL_MACHINE, policy_key);
    }

    // The fake runtime installed for the machine (the build lays it out like the real one). Wine runs
    // everything elevated, and an elevated run takes only machine-wide registrations.
    static void register_runtime(const std::wstring& location, const std::wstring& version,
                                 const wchar_t* channel = client_key, HKEY root = HKEY_LOCAL_MACHINE) {
        // A machine registration goes under SOFTWARE\WOW6432Node; a per-user one goes under
        // Software.
        const std::wstring key =
            std::wstring(root == HKEY_LOCAL_MACHINE ? L"SOFTWARE\\WOW6432Node\\" : L"Software\\") + channel;
        set_string(root, key, L"pv", version);
        set_string(root, key, L"location", location);
    }
    // The fake runtime as an installed version. The build's copy may lie below a folder anyone can
    // write (a checkout in /tmp), which an elevated run rightly refuses; the prefix's own drive is
    // beyond a standard user's reach, as a real runtime's folder is.
    static void install_copy(const std::string& version) {
        // Copies the built fake library to
        // <root>\<version>\EBWebView\x64\EmbeddedBrowserWebView.dll, replacing an existing copy.
        const fs::path library = platform::to_wide(fake_runtime_library());
        const fs::path folder = fs::path(fake_runtime_root()) / version / "EBWebView" / "x64";
        fs::create_directories(folder);
        fs::copy_file(library, folder / "EmbeddedBrowserWebView.dll", fs::copy_options::overwrite_existing);
    }
    static void remove_copy(const std::string& version) {
        std::error_code ignored;
        // Errors are ignored, so removing a version that was never installed is harmless.
        fs::remove_all(fs::path(fake_runtime_root()) / version, ignored);
    }
    static std::wstring fake_runtime_root() { return L"C:\\Program Files (x86)\\PimbelTestRuntime"; }
    static void register_fake_runtime() {
        register_runtime(fake_runtime_root(), platform::to_wide(fake_runtime_version));
    }

    std::vector<std::string> log_lines() const { return lines_of(read_file(log_)); }

    // True only when the roaming folder holds no PimbelUninstaller folder and nothing else at all.
    bool config_folder_untouched() const {
        return !fs::exists(roaming_ / "PimbelUninstaller") && fs::is_empty(roaming_);
    }

    fs::path root_;
    fs::path local_;
    fs::path roaming_;
    fs::path log_;
    fs::path err_;
};

// Index of the first line equal to `line` at or after `from`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
    // A start index at or past the end returns -1 without looking.
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == line) {
            return i;
        }
    }
    return -1;
}

// Works like find_line but matches a prefix, so an empty prefix matches the line at from.
int find_prefix(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].starts_with(prefix)) {
            return i;
        }
    }
    return -1;
}

// Every line, the last included, gets a trailing '\n'. The result is used in failure messages and
// for substring searches over the whole log.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST_F(WebViewHostTest, HostsThePageThroughTheFakeRuntimeFromStartToClose) {
    register_fake_runtime();
    // With no scenario set, the test does not touch the window, so the run must end by itself
    // within finish's limit.
    const Ended run = Product(err_).finish();
    const std::vector<std::string> log = log_lines();
    const std::string all = joined(log);
    EXPECT_EQ(run.exit_code, 0u) << run.err << all;
    EXPECT_EQ(run.err, "");

    // Creation: the folder for the web view's data (Wine runs everything as an administrator), the
    // options, the window as parent.
    const std::string data_folder =
        platform::from_wide((local_ / "PimbelUninstaller" / "WebView2-elevated").wstring());
    // Under Wine the product runs elevated, so the data folder is the "-elevated" one. "exists=1"
    // means the fake found that folder already made when creation was asked for.
    EXPECT_NE(
        find_line(log, "create environment: check=1 kind=0 user-data=" + data_folder + " exists=1 sta=1"), -1)
        << all;
    // The version comes from the registration, and both arguments and language stay empty.
    EXPECT_NE(find_line(log, std::string("options: version=") + fake_runtime_version +
                                 " arguments= language= sso=0"),
              -1)
        << all;
    // The controller is created with the visible main window as its parent.
    EXPECT_NE(find_line(log, "create controller: parent title=澄岚 PimbelClean visible=1 icons=1"), -1)
        << all;
    // Context menus, status bar, zoom, dev tools and browser keys are all turned off. The filter
    // covers the own origin only, and navigation goes to its index page.
    for (const char* line : {
             "setting AreDefaultContextMenusEnabled=0",
             "setting IsStatusBarEnabled=0",
             "setting IsZoomControlEnabled=0",
             "setting AreDevToolsEnabled=0",
             "setting AreBrowserAcceleratorKeysEnabled=0",
             "filter https://pimbelclean.localhost/* context=0",
             "navigate https://pimbelclean.localhost/index.html",
         }) {
        EXPECT_NE(find_line(log, line), -1) << line << "\n" << all;
    }
    // Every object we hand the runtime answers QueryInterface as COM requires.
    for (const char* name :
         {"options", "environment completion", "controller completion", "WebResourceRequested handler",
          "NavigationStarting handler", "WebMessageReceived handler", "NewWindowRequested handler",
          "ProcessFailed handler"}) {
        // The fake queries each object the product hands it and logs "ok" when QueryInterface
        // behaves as COM requires.
        EXPECT_NE(find_line(log, std::string("qi ") + name + ": ok"), -1) << name << "\n" << all;
    }

    // Navigation and the page's files: only our origin, only embedded files.
    EXPECT_NE(find_line(log, std::string("navigation ") + origin + "/index.html cancel=0"), -1) << all;
    // A navigation to a foreign origin must be cancelled.
    EXPECT_NE(find_line(log, "navigation https://example.com/ cancel=1"), -1) << all;
    // The start page carries the theme (light, as nothing was saved and Windows is light).
    const std::string page =
        shell::themed_start_page(read_file(source_path("ui/index.html")), shell::ThemeState{});
    // ThemeState{} stands for nothing saved and Windows light, so both attributes read light.
    ASSERT_NE(page.find(R"(<html data-theme="light" data-system-theme="light" lang="zh-CN">)"),
              std::string::npos);
    // The fake joins response headers with '|'. content= is the body length in bytes, which must
    // equal the themed page's size.
    EXPECT_NE(find_line(log, std::string("resource ") + origin +
                                 "/index.html status=200 reason=OK headers=Content-Type: text/html; "
                                 "charset=utf-8|Cache-Control: no-store content=" +
                                 std::to_string(page.size())),
              -1)
        << all;
    // The fake writes the served body to the log path plus ".body", compared here byte for byte.
    EXPECT_EQ(read_file(fs::path(log_.wstring() + L".body")), page);
    // A request to another origin is refused with 403 and no body.
    EXPECT_NE(
        find_line(log,
                  "resource https://example.com/app.js status=403 reason=Forbidden headers= content=none"),
        -1)
        << all;
    EXPECT_NE(find_line(log, std::string("resource ") + origin +
                                 "/missing.js status=404 reason=Not Found headers= content=none"),
              -1)
        << all;
    // A path that climbs with "/.." is not resolved to index.html; it gets 404 like any unknown
    // file.
    EXPECT_NE(find_line(log, std::string("resource ") + origin +
                                 "/../index.html status=404 reason=Not Found headers= content=none"),
              -1)
        << all;
    // A request for a new window is marked handled, so no second window opens.
    EXPECT_NE(find_line(log, "new window handled=1"), -1) << all;

    // Messages: a foreign page gets nothing; ours get their answers, on the UI thread.
    EXPECT_EQ(find_prefix(log, "post ui {\"id\":7"), -1) << all;
    EXPECT_EQ(find_prefix(log, "post other-thread"), -1) << all;
    // Request 1 asks for the version, answered as "2.0.0".
    const int version = find_line(log, "post ui {\"id\":1,\"ok\":true,\"result\":\"2.0.0\"}");
    EXPECT_NE(version, -1) << all;

    // Window operations, each answered and each with its effect.
    const int minimized = find_line(log, "post ui {\"id\":2,\"ok\":true,\"result\":null}", version);
    ASSERT_NE(minimized, -1) << all;
    // The window state must be logged on the very next line after the answer to request 2.
    EXPECT_EQ(find_prefix(log, "window iconic=1 zoomed=0", minimized), minimized + 1) << all;
    const int maximized = find_line(log, "post ui {\"id\":3,\"ok\":true,\"result\":null}", minimized);
    ASSERT_NE(maximized, -1) << all;
    // The trailing space keeps the prefix from matching a longer zoomed value.
    const int zoomed = find_prefix(log, "window iconic=0 zoomed=1 ", maximized);
    ASSERT_NE(zoomed, -1) << all;
    // Maximised, the page covers the whole client area; restored, it leaves the resize border free.
    {
        const auto state = window_state(log[zoomed]);
        ASSERT_TRUE(state) << log[zoomed];
        // When maximised, the page's rectangle equals the client rectangle exactly.
        EXPECT_EQ(state->bounds, state->client) << log[zoomed];
    }
    const int restored = find_line(log, "post ui {\"id\":4,\"ok\":true,\"result\":null}", maximized);
    ASSERT_NE(restored, -1) << all;
    const int normal = find_prefix(log, "window iconic=0 zoomed=0 ", restored);
    ASSERT_NE(normal, -1) << all;
    {
        const auto state = window_state(log[normal]);
        ASSERT_TRUE(state) << log[normal];
        const auto& [bounds, client] = *state;
        // When restored, the page is inset by the same border on all four sides. For example, with
        // a 1260 × 800 client and a border of 8, bounds must read 8 8 1252 792.
        const int border = bounds[0];
        EXPECT_GT(border, 0) << log[normal];
        EXPECT_EQ(bounds[1], border);
        EXPECT_EQ(bounds[2], client[2] - border);
        EXPECT_EQ(bounds[3], client[3] - border);
    }
    const int dragged = find_line(log, "post ui {\"id\":5,\"ok\":true,\"result\":null}", restored);
    ASSERT_NE(dragged, -1) << all;
    // A drag shows up as a caption press followed by a move.
    EXPECT_NE(find_line(log, "drag caption-press=1 move=1", dragged), -1) << all;
    const int closing = find_line(log, "post ui {\"id\":6,\"ok\":true,\"result\":null}", dragged);
    ASSERT_NE(closing, -1) << all;

    // Shutdown: every subscription removed before the controller closes, every object of ours
    // left with no reference of our own, every object of the runtime's released.
    const int closed = find_line(log, "close", closing);
    ASSERT_NE(closed, -1) << all;
    for (const char* handler : {"WebResourceRequested", "NavigationStarting", "WebMessageReceived",
                                "NewWindowRequested", "ProcessFailed"}) {
        // Each handler must drop to zero references after request 6 and before the close, so every
        // subscription is gone before the controller closes.
        const int released = find_line(log, std::string("released ") + handler + " handler: 0", closing);
        EXPECT_NE(released, -1) << handler << "\n" << all;
        EXPECT_LT(released, closed) << handler;
    }
    for (const char* object : {"options", "environment completion", "controller completion"}) {
        // The product's own objects must end with zero references; this may be found anywhere in
        // the log.
        EXPECT_NE(find_line(log, std::string("released ") + object + ": 0"), -1) << object << "\n" << all;
    }
    // The controller is closed once, and every unsubscribe uses a token the fake issued.
    EXPECT_EQ(find_prefix(log, "close again"), -1) << all;
    EXPECT_EQ(find_prefix(log, "unsubscribe with an unknown token"), -1) << all;
    EXPECT_NE(find_line(log, "all fake objects released", closed), -1) << all;
    ASSERT_FALSE(log.empty());
    // The fake's final line must report no live objects.
    EXPECT_EQ(log.back(), "detach live=0") << all;
    EXPECT_TRUE(config_folder_untouched());
}

TEST_F(WebViewHostTest, OpensCentredAtItsSizeAndKeepsItsMinimum) {
    register_fake_runtime();
    // The "idle" scenario keeps running until the window is closed, so this test drives the window
    // itself.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"idle");
    Product product(err_);
    HWND window = product.wait_for_window();
    ASSERT_NE(window, nullptr) << joined(log_lines());
    // The page is up once the host navigated; only then does resizing reach the web view.
    for (int i = 0; i < 200 && find_prefix(log_lines(), "navigate ") == -1; ++i) {
        Sleep(50);
    }
    ASSERT_NE(find_prefix(log_lines(), "navigate "), -1) << joined(log_lines());

    // 1260 x 800 centred on the work area; a work area too small for that (Wine's headless desktop
    // is 1024 x 768) shrinks the window to fit, never below 1000 x 620, keeping its corner inside.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int work_width = work.right - work.left;
    const int work_height = work.bottom - work.top;
    // Worked example with a 1024 × 768 work area: width = max(min(1260, 1024), 1000) = 1024,
    // height = max(min(800, 768), 620) = 768, and both centring offsets are 0. Below 1000 wide,
    // width stays 1000, and the max(…, 0) below keeps the left edge at the work area's left.
    const int width = std::max(std::min(1260, work_width), 1000);
    const int height = std::max(std::min(800, work_height), 620);
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, width) << "work area " << work_width << "x" << work_height;
    EXPECT_EQ(frame.bottom - frame.top, height) << "work area " << work_width << "x" << work_height;
    EXPECT_EQ(frame.left, work.left + std::max((work_width - width) / 2, 0));
    EXPECT_EQ(frame.top, work.top + std::max((work_height - height) / 2, 0));
    // Setting PIMBEL_EXPECT_FULL_SIZE to any non-empty value demands the full 1260 × 800, failing
    // on a display too small for it.
    if (const std::wstring required = get_variable(L"PIMBEL_EXPECT_FULL_SIZE"); !required.empty()) {
        EXPECT_EQ(width, 1260) << "the display is too small for the full size";
        EXPECT_EQ(height, 800) << "the display is too small for the full size";
    }
    // No system frame: the client area is the whole window.
    RECT client{};
    // The client rectangle starts at 0,0, so its right and bottom are its width and height.
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, frame.right - frame.left);
    EXPECT_EQ(client.bottom, frame.bottom - frame.top);
    // WS_THICKFRAME stays set, so the window keeps its resize border even without a visible frame.
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME);

    // A picture of the bare window for review (the fake runtime draws nothing), when asked for.
    // Wine starts Unix programs without a waitable process: wait for the picture to be complete.
    if (const std::wstring shot = get_variable(L"PIMBEL_WINDOW_SHOT"); !shot.empty()) {
        // The path in PIMBEL_WINDOW_SHOT is a Unix path, and Wine's Z: drive maps it.
        platform::ProcessStart start;
        start.command_line = L"Z:\\usr\\bin\\import -window root " + shot;
        ASSERT_TRUE(platform::start_process(start).ok());
        const fs::path file = L"Z:" + shot;
        std::error_code ignored;
        std::uintmax_t last = 0;
        // Polls every 100 ms, up to 200 times. It stops once the file is non-empty and the same
        // size as at the previous check.
        for (int i = 0; i < 200; ++i) {
            Sleep(100);
            const std::uintmax_t size = fs::exists(file, ignored) ? fs::file_size(file, ignored) : 0;
            if (size > 0 && size == last) {
                break;
            }
            last = size;
        }
    }

    // Asks for 400 × 300; the product must hold the window at its minimum of 1000 × 620.
    SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE);
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, 1000);
    EXPECT_EQ(frame.bottom - frame.top, 620);

    // A normal close through WM_CLOSE must end the product with exit code 0.
    PostMessageW(window, WM_CLOSE, 0, 0);
    const Ended run = product.finish();
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    const std::vector<std::string> log = log_lines();
    EXPECT_NE(find_line(log, "all fake objects released"), -1) << joined(log);
    // The page followed the window's last size, less the resize border.
    const int last_bounds = [&] {
        int found = -1;
        for (int i = 0; i < static_cast<int>(log.size()); ++i) {
            if (log[i].starts_with("bounds ")) {
                found = i;
            }
        }
        return found;
    }();
    ASSERT_NE(last_bounds, -1);
    int bounds[4] = {};
    int client_width = 0;
    int client_height = 0;
    // Line format: "bounds l t r b of client WxH". All six numbers must parse.
    ASSERT_EQ(std::sscanf(log[last_bounds].c_str(), "bounds %d %d %d %d of client %dx%d", &bounds[0],
                          &bounds[1], &bounds[2], &bounds[3], &client_width, &client_height),
              6);
    EXPECT_EQ(client_width, 1000);
    EXPECT_EQ(client_height, 620);
    EXPECT_GT(bounds[0], 0);
    // Right equals width minus left, and bottom equals height minus top, so the inset is the same
    // on both sides of each axis.
    EXPECT_EQ(bounds[2], client_width - bounds[0]);
    EXPECT_EQ(bounds[3], client_height - bounds[1]);
}

TEST_F(WebViewHostTest, EndsWithTheFatalMessageWhenNoRuntimeIsInstalled) {
    struct Case {
        const char* what;
        bool registered;
        std::wstring version;
    };
    const Case cases[] = {
        {"nothing registered", false, L""},
        {"registered but uninstalled", true, L"0.0.0.0"},
        {"registered version missing on disk", true, L"121.0.1.1"},
    };
    for (const Case& c : cases) {
        // Registrations from the previous case are removed, so each case sees only its own.
        remove_registrations();
        if (c.registered) {
            register_runtime(exe_folder() + L"\\..\\fake_runtime", c.version);
        }
        // The fake writes this log whenever it is loaded, so its absence afterwards shows the
        // runtime library was never loaded.
        fs::remove(log_);
        const Ended run = Product(err_).finish();
        // Exit code 101 and one fixed fatal line on standard error. Neither the data folder nor
        // the settings folder may be created.
        EXPECT_EQ(run.exit_code, 101u) << c.what;
        EXPECT_EQ(run.err, "澄岚无法运行：未找到 WebView2 运行时，请先安装它\n") << c.what;
        EXPECT_TRUE(config_folder_untouched()) << c.what;
        EXPECT_FALSE(fs::exists(local_ / "PimbelUninstaller")) << c.what;
        EXPECT_FALSE(fs::exists(log_)) << c.what;
    }
}

TEST_F(WebViewHostTest, EndsWithTheFatalMessageWhenACreationStepFails) {
    struct Case {
        const wchar_t* scenario;
        const char* reason;
        const char* error;
    };
    // Each scenario must produce the fatal prefix plus the reason for its step, ending with the OS
    // code the fake reports. The text between prefix and ending is not checked.
    const Case cases[] = {
        {L"fail-entry", "无法创建网页视图环境：", " (os error 3)\n"},
        {L"fail-environment", "无法创建网页视图环境：", " (os error 5)\n"},
        {L"fail-controller", "无法创建网页视图控制器：", " (os error 5)\n"},
    };
    register_fake_runtime();
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", c.scenario);
        const Ended run = Product(err_).finish();
        const std::string scenario = platform::from_wide(c.scenario);
        EXPECT_EQ(run.exit_code, 101u) << scenario;
        EXPECT_TRUE(run.err.starts_with(std::string("澄岚无法运行：") + c.reason))
            << scenario << ": " << run.err;
        EXPECT_TRUE(run.err.ends_with(c.error)) << scenario << ": " << run.err;
        EXPECT_TRUE(config_folder_untouched()) << scenario;
    }
}

// Counts the lines starting with prefix. Counting "reload" would also count any other line
// beginning with those letters.
int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.starts_with(prefix) ? 1 : 0;
    }
    return count;
}

// What every run that closes normally leaves behind: nothing of the runtime's still referenced.
void expect_everything_released(const std::vector<std::string>& log) {
    // Every run that ends normally must meet these conditions, whatever happened before its end.
    const std::string all = joined(log);
    EXPECT_EQ(find_prefix(log, "unsubscribe with an unknown token"), -1) << all;
    EXPECT_EQ(find_prefix(log, "close again"), -1) << all;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "detach live=0") << all;
}

TEST_F(WebViewHostTest, ReloadsAfterAPageCrashAndRecreatesTheViewAfterABrowserCrash) {
    register_fake_runtime();
    struct Case {
        const wchar_t* scenario;
        int environments;
        int reloads;
    };
    // A page crash whose reload fails (its browser went with it) recreates the view.
    for (const Case& c :
         {Case{L"render-crash", 1, 1}, Case{L"browser-crash", 2, 0}, Case{L"render-crash-dead", 2, 1}}) {
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", c.scenario);
        fs::remove(log_);
        const Ended run = Product(err_).finish();
        const std::vector<std::string> log = log_lines();
        const std::string all = joined(log);
        const std::string scenario = platform::from_wide(c.scenario);
        EXPECT_EQ(run.exit_code, 0u) << scenario << run.err << all;
        EXPECT_EQ(run.err, "") << scenario;
        EXPECT_EQ(count_prefix(log, "create environment:"), c.environments) << scenario << all;
        EXPECT_EQ(count_prefix(log, "reload"), c.reloads) << scenario << all;
        // The page answered before the crash, is told it was reloaded when it talks again, and is
        // answered again by the same window (its requests numbered from 1 again).
        const int before = find_line(log, R"(post ui {"id":1,"ok":true,"result":"2.0.0"})");
        // Each search starts from the previous find, so before, crash, notice and after must occur
        // in that order.
        const int crash = find_prefix(log, "process failed kind=", before);
        const int handled = find_line(log, "process failed handled", crash);
        const int notice = find_line(log, R"(post ui {"notice":"reloaded"})", crash);
        const int after = find_line(log, R"(post ui {"id":1,"ok":true,"result":"2.0.0"})", notice);
        EXPECT_NE(before, -1) << scenario << all;
        EXPECT_NE(crash, -1) << scenario << all;
        EXPECT_NE(notice, -1) << scenario << all;
        EXPECT_NE(after, -1) << scenario << all;
        // The reload notice is sent exactly once per run.
        EXPECT_EQ(count_prefix(log, R"(post ui {"notice")"), 1) << scenario << all;
        // Recovery waits until the runtime's failure handler has returned.
        ASSERT_NE(handled, -1) << scenario << all;
        if (c.reloads > 0) {
            // The first reload after the crash must come after the fake logged that its failure
            // handler returned.
            EXPECT_GT(find_line(log, "reload", crash), handled) << scenario << all;
        }
        if (c.environments == 2) {
            // The dead browser's view is let go before the new one is made, and the new one is made
            // only once the old browser process has let go of the data folder.
            const int old_closed = find_line(log, "close", crash);
            EXPECT_NE(old_closed, -1) << all;
            EXPECT_GT(old_closed, handled) << all;
            EXPECT_LT(old_closed, find_prefix(log, "create environment:", crash)) << all;
            EXPECT_NE(find_line(log, "released ProcessFailed handler: 0", crash), -1) << all;
            // The fake reports whether the previous browser was still alive when the new
            // environment was made; it must never report alive=1.
            EXPECT_NE(find_line(log, "previous browser alive=0", crash), -1) << all;
            EXPECT_EQ(find_line(log, "previous browser alive=1"), -1) << all;
        }
        expect_everything_released(log);
        EXPECT_TRUE(config_folder_untouched()) << scenario;
    }
}

TEST_F(WebViewHostTest, GivesUpWithTheFatalMessageAfterRepeatedCrashes) {
    register_fake_runtime();
    struct Case {
        const wchar_t* scenario;
        const char* message;
        const char* counted;
        int count;
    };
    // Four failures in both cases. render-loop gives up after 3 reloads. browser-loop counts 4
    // environment creations: the first plus 3 recreations. Both end with exit code 101 and their
    // own fatal line.
    const Case cases[] = {
        {L"render-loop", "澄岚无法运行：网页视图的页面进程反复意外结束，已停止重新加载页面\n", "reload", 3},
        {L"browser-loop", "澄岚无法运行：网页视图的浏览器进程反复意外结束，已停止重新创建网页视图\n",
         "create environment:", 4},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", c.scenario);
        fs::remove(log_);
        const Ended run = Product(err_).finish();
        const std::vector<std::string> log = log_lines();
        const std::string scenario = platform::from_wide(c.scenario);
        EXPECT_EQ(run.exit_code, 101u) << scenario;
        EXPECT_EQ(run.err, c.message) << scenario;
        EXPECT_EQ(count_prefix(log, c.counted), c.count) << scenario << joined(log);
        EXPECT_EQ(count_prefix(log, "process failed kind="), 4) << scenario << joined(log);
    }
}

TEST_F(WebViewHostTest, AnAnswerToAPageThatCrashedNeverReachesTheReloadedPage) {
    // An uninstall that takes until the reloaded page lets it finish.
    const std::wstring done = (root_ / "uninstalled.txt").wstring();
    const std::wstring key = std::wstring(uninstall_native) + L"\\PimbelSlowApp";
    set_string(HKEY_CURRENT_USER, key, L"DisplayName", L"Pimbel Slow App");
    set_string(HKEY_CURRENT_USER, key, L"UninstallString",
               L"\"" + exe_folder() + L"\\fake_uninstaller.exe\" /slow");
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", done.c_str());
    // Adding the process id keeps this event name from clashing with other test runs.
    const std::wstring event = L"PimbelSlowUninstall-" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_UNINSTALL_EVENT", event.c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"slow-crash");
    register_fake_runtime();
    const Ended run = Product(err_).finish();
    // The variables and the uninstall entry are removed right after the run, before any assertion
    // can return early.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", nullptr);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_UNINSTALL_EVENT", nullptr);
    delete_key_tree(HKEY_CURRENT_USER, key);

    const std::vector<std::string> log = log_lines();
    const std::string all = joined(log);
    EXPECT_EQ(run.exit_code, 0u) << run.err << all;
    // The uninstall ran to its end although the page that started it was gone.
    EXPECT_EQ(read_file(done), "/slow\n");
    const int crash = find_prefix(log, "process failed kind=1");
    ASSERT_NE(crash, -1) << all;
    // The reloaded page's requests 1 and 2 got their own answers, and nothing answered the old
    // request 2 (the uninstall) on the new page, however late.
    EXPECT_NE(find_line(log, R"(post ui {"id":1,"ok":true,"result":"2.0.0"})", crash), -1) << all;
    EXPECT_NE(find_line(log, R"(post ui {"id":2,"ok":true,"result":"2.0.0"})", crash), -1) << all;
    // An uninstall result would be an object; no request 2 gets one, and "exitCode" appears
    // nowhere in the log.
    EXPECT_EQ(find_prefix(log, R"(post ui {"id":2,"ok":true,"result":{)"), -1) << all;
    EXPECT_EQ(all.find("exitCode"), std::string::npos) << all;
    // The page talked on after the uninstaller ended.
    EXPECT_NE(find_prefix(log, R"(post ui {"id":12,)", crash), -1) << all;
}

TEST_F(WebViewHostTest, APageReloadedDuringAnUninstallFollowsItToItsEnd) {
    const std::wstring done = (root_ / "uninstalled.txt").wstring();
    const std::wstring key = std::wstring(uninstall_native) + L"\\PimbelSlowApp";
    set_string(HKEY_CURRENT_USER, key, L"DisplayName", L"Pimbel Slow App");
    set_string(HKEY_CURRENT_USER, key, L"UninstallString",
               L"\"" + exe_folder() + L"\\fake_uninstaller.exe\" /slow");
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", done.c_str());
    // This event name differs from the previous test's, so the two scenarios never share an event.
    const std::wstring event = L"PimbelSlowResume-" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_UNINSTALL_EVENT", event.c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"slow-crash-resume");
    register_fake_runtime();
    const Ended run = Product(err_).finish();
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", nullptr);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_UNINSTALL_EVENT", nullptr);
    delete_key_tree(HKEY_CURRENT_USER, key);

    const std::vector<std::string> log = log_lines();
    const std::string all = joined(log);
    EXPECT_EQ(run.exit_code, 0u) << run.err << all;
    EXPECT_EQ(read_file(done), "/slow\n");
    const int crash = find_prefix(log, "process failed kind=1");
    ASSERT_NE(crash, -1) << all;
    // The reloaded page learns what its predecessor left running, by the name the list showed.
    const int running = find_line(
        log,
        R"(post ui {"id":1,"ok":true,"result":[{"work":1,"command":"run_uninstall","id":"hkcu:PimbelSlowApp","name":"Pimbel Slow App","running":true}]})",
        crash);
    ASSERT_NE(running, -1) << all;
    // Its end arrives as the uninstall's own answer, to the request that waited for it.
    const int ended = find_prefix(log, R"(post ui {"id":2,"ok":true,"result":{"exitCode":0,)", running);
    ASSERT_NE(ended, -1) << all;
    EXPECT_NE(log[ended].find("fake_uninstaller.exe"), std::string::npos) << all;
    // Once delivered, the end is not offered again.
    EXPECT_NE(find_line(log, R"(post ui {"id":3,"ok":true,"result":[]})", ended), -1) << all;
    expect_everything_released(log);
}

TEST_F(WebViewHostTest, SearchesForTheRuntimeAgainWhenItRecreatesTheView) {
    // An update installs the next version beside the old one and removes the old one.
    const std::string next = "121.0.2277.83";
    // The next version's files are installed, but only the default version is registered.
    // PIMBEL_FAKE_NEXT_VERSION tells the runtime-update scenario which version replaces it.
    install_copy(next);
    register_fake_runtime();
    SetEnvironmentVariableW(L"PIMBEL_FAKE_NEXT_VERSION", platform::to_wide(next).c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"runtime-update");
    const Ended run = Product(err_).finish();
    SetEnvironmentVariableW(L"PIMBEL_FAKE_NEXT_VERSION", nullptr);
    // The next version's copy is removed after the run, since TearDown removes only the root
    // folder and registrations.
    remove_copy(next);

    const std::vector<std::string> log = log_lines();
    const std::string all = joined(log);
    EXPECT_EQ(run.exit_code, 0u) << run.err << all;
    EXPECT_EQ(run.err, "");
    const int crash = find_prefix(log, "process failed kind=0");
    ASSERT_NE(crash, -1) << all;
    // The library loaded for the second environment must come from the next version's folder, and
    // its options must name that version.
    const int second = find_prefix(log, "environment library ", crash);
    ASSERT_NE(second, -1) << all;
    EXPECT_NE(log[second].find("\\" + next + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"),
              std::string::npos)
        << all;
    EXPECT_NE(find_line(log, "options: version=" + next + " arguments= language= sso=0", crash), -1) << all;
    EXPECT_NE(find_line(log, R"(post ui {"id":1,"ok":true,"result":"2.0.0"})", second), -1) << all;
}

TEST_F(WebViewHostTest, TriesTheEnvironmentOnceMoreWhenItsCreationFails) {
    register_fake_runtime();
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"fail-environment-once");
    const Ended run = Product(err_).finish();
    const std::vector<std::string> log = log_lines();
    EXPECT_EQ(run.exit_code, 0u) << run.err << joined(log);
    // One failed environment creation is followed by exactly one more attempt, which succeeds.
    EXPECT_EQ(count_prefix(log, "create environment:"), 2) << joined(log);
    EXPECT_NE(find_line(log, R"(post ui {"id":1,"ok":true,"result":"2.0.0"})"), -1) << joined(log);
    expect_everything_released(log);
}

TEST_F(WebViewHostTest, KeepsElevatedRunsInADataFolderOfTheirOwn) {
    for (const bool elevated : {false, true}) {
        // Called in this test process, so the folders land under the LOCALAPPDATA that SetUp
        // redirected. They must already exist when the call returns.
        const auto folder = shell::prepare_webview_data_folder(elevated);
        const fs::path expected =
            local_ / "PimbelUninstaller" / (elevated ? "WebView2-elevated" : "WebView2");
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(fs::path(*folder), expected) << elevated;
        EXPECT_TRUE(fs::is_directory(expected)) << elevated;
    }
}

TEST_F(WebViewHostTest, FindsTheRuntimeThroughEveryMachineWideRegistrationForm) {
    const std::wstring version = platform::to_wide(fake_runtime_version);
    // The folder of the version that SetUp installed, given directly rather than through a
    // registered location.
    const std::wstring fixed_folder = fake_runtime_root() + L"\\" + version;
    struct Case {
        const char* what;
        std::function<void()> setup;
        int kind;
    };
    // Three machine-wide forms: a beta channel registration, a client-state folder value, and a
    // policy folder keyed by the program's file name. The policy form logs kind=1, the other two
    // kind=0. In the policy case the environment folder points at a non-existent folder and must
    // be ignored.
    const Case cases[] = {
        {"a beta channel registered for the machine",
         [&] { register_runtime(fake_runtime_root(), version, beta_client_key); }, 0},
        {"the client state's version folder",
         [&] {
             set_string(HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\WOW6432Node\\") + client_state_key,
                        L"EBWebView", fixed_folder);
         },
         0},
        {"a machine-wide policy folder; the environment's folder, which anyone can set, is ignored",
         [&] {
             SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"C:\\nowhere");
             set_string(HKEY_LOCAL_MACHINE, std::wstring(policy_key) + L"\\BrowserExecutableFolder",
                        L"PimbelClean.exe", fixed_folder);
         },
         1},
    };
    // The "close" scenario ends each run once the view exists.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"close");
    for (const Case& c : cases) {
        remove_registrations();
        // Cleared for every case, so only the policy case sets the environment folder.
        SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
        c.setup();
        fs::remove(log_);
        const Ended run = Product(err_).finish();
        const std::vector<std::string> log = log_lines();
        EXPECT_EQ(run.exit_code, 0u) << c.what << ": " << run.err << joined(log);
        // The trailing space keeps kind=1 from matching a longer number.
        EXPECT_NE(find_prefix(log, "create environment: check=1 kind=" + std::to_string(c.kind) + " "), -1)
            << c.what << joined(log);
        EXPECT_NE(find_line(log, std::string("options: version=") + fake_runtime_version +
                                     " arguments= language= sso=0"),
                  -1)
            << c.what << joined(log);
    }
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
}

TEST_F(WebViewHostTest, TakesTheStableMachineWideRuntimeFirstAndNothingAUserCouldPlace) {
    // Newer runtimes of a less stable channel and of the same channel per user are installed too.
    const std::string beta = "121.0.2277.83";
    const std::string user_stable = "122.0.2365.52";
    install_copy(beta);
    install_copy(user_stable);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"close");
    struct Case {
        const char* what;
        bool machine_stable;
        const char* loaded; // the version whose library is loaded; nullptr: none may be
    };
    // First case: machine stable, machine beta (121…) and per-user stable (122…) are all
    // registered, and the machine stable version, the oldest of the three, must load. Second case:
    // only the per-user registration is left, and it must be refused.
    for (const Case& c : {Case{"all three", true, fake_runtime_version},
                          Case{"only a per-user registration", false, nullptr}}) {
        remove_registrations();
        if (c.machine_stable) {
            register_fake_runtime();
        }
        register_runtime(fake_runtime_root(), platform::to_wide(beta), beta_client_key);
        // Per-user registrations and the channel preference can be set without administrator rights.
        register_runtime(fake_runtime_root(), platform::to_wide(user_stable), client_key, HKEY_CURRENT_USER);
        // A channel preference set in the environment must not change which registration is taken.
        SetEnvironmentVariableW(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1");
        if (!c.machine_stable) {
            // Removing the machine beta key after registering it leaves only the per-user
            // registration in the second case.
            delete_key_tree(HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\WOW6432Node\\") + beta_client_key);
        }
        fs::remove(log_);
        const Ended run = Product(err_).finish();
        SetEnvironmentVariableW(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", nullptr);
        const std::vector<std::string> log = log_lines();
        if (c.loaded == nullptr) {
            // Wine runs everything elevated: a per-user registration alone finds nothing.
            EXPECT_EQ(run.exit_code, 101u) << c.what << joined(log);
            EXPECT_EQ(run.err, "澄岚无法运行：未找到 WebView2 运行时，请先安装它\n") << c.what;
            EXPECT_FALSE(fs::exists(log_)) << c.what;
            continue;
        }
        EXPECT_EQ(run.exit_code, 0u) << c.what << ": " << run.err << joined(log);
        const int loaded = find_prefix(log, "environment library ");
        ASSERT_NE(loaded, -1) << c.what << joined(log);
        // The loaded library's path must contain "\<version>\EBWebView\".
        EXPECT_NE(log[loaded].find(std::string("\\") + c.loaded + "\\EBWebView\\"), std::string::npos)
            << c.what << joined(log);
    }
    remove_copy(beta);
    remove_copy(user_stable);
}

TEST_F(WebViewHostTest, StartsInTheSavedThemeAndFollowsWindowsWhileTheChoiceIsTheSystems) {
    const std::wstring personalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    // Windows is set to light, while the saved setting below asks for dark.
    set_dword(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", 1);
    fs::create_directories(roaming_ / "PimbelUninstaller");
    { std::ofstream(roaming_ / "PimbelUninstaller" / "settings.json") << R"({"theme": "dark"})"; }
    register_fake_runtime();
    SetEnvironmentVariableW(L"PIMBEL_FAKE_WEBVIEW", L"theme");
    Product product(err_);
    HWND window = product.wait_for_window();
    ASSERT_NE(window, nullptr) << joined(log_lines());
    // Polls the log up to 200 times at 50 ms for an exact line at or after from, then searches
    // once more and returns that result.
    const auto wait_for = [&](const std::string& line, int from) {
        for (int i = 0; i < 200 && find_line(log_lines(), line, from) == -1; ++i) {
            Sleep(50);
        }
        return find_line(log_lines(), line, from);
    };
    // The fake logs the view's default background as alpha, red, green, blue.
    const std::string dark = "default background argb 255 22 26 33";
    const std::string light = "default background argb 255 255 255 255";
    const std::string notice = R"(post ui {"notice":"systemTheme","dark":true})";

    // Dark before anything is shown: the view's background before the page is navigated to, the
    // page's own root element when it is served.
    const int chosen = wait_for(R"(post ui {"id":1,"ok":true,"result":null})", 0);
    ASSERT_NE(chosen, -1) << joined(log_lines());
    std::vector<std::string> log = log_lines();
    // The first background set must be dark, and it must come before any navigation.
    const int first = find_prefix(log, "default background ");
    ASSERT_NE(first, -1) << joined(log);
    EXPECT_EQ(log[first], dark);
    EXPECT_LT(first, find_prefix(log, "navigate ")) << joined(log);
    const std::string page = read_file(fs::path(log_.wstring() + L".body"));
    // The served page carries the saved dark theme, and the system theme as light.
    EXPECT_NE(page.find(R"(<html data-theme="dark" data-system-theme="light" lang="zh-CN">)"),
              std::string::npos)
        << page.substr(0, 200);

    // The page chose to follow Windows, which is light.
    EXPECT_NE(wait_for(light, chosen), -1) << joined(log_lines());

    // Another setting changes: nothing to do. Windows turns dark: the view follows and the page is told.
    SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG,
                        5000, nullptr);
    // Only this change, signalled as "ImmersiveColorSet", turns Windows dark. SendMessageTimeoutW
    // gives up after 5000 ms or on a hung window, so the test cannot block here.
    set_dword(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", 0);
    SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    // The notice reports dark:true, and the view's background becomes dark again.
    const int told = wait_for(notice, chosen);
    EXPECT_NE(told, -1) << joined(log_lines());
    EXPECT_NE(wait_for(dark, chosen), -1) << joined(log_lines());

    PostMessageW(window, WM_CLOSE, 0, 0);
    const Ended run = product.finish();
    // The value is deleted after the run, so it does not leak into later tests.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize.c_str(), L"AppsUseLightTheme");
    log = log_lines();
    EXPECT_EQ(run.exit_code, 0u) << run.err << joined(log);
    // Exactly one systemTheme notice, so the "intl" change sent earlier caused none.
    EXPECT_EQ(count_prefix(log, R"(post ui {"notice":"systemTheme")"), 1) << joined(log);
    expect_everything_released(log);
}

} // namespace
} // namespace pimbel::testing
