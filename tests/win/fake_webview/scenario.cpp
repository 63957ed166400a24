/*
 * Plays scripted page events against the fake runtime from the UI thread's message loop. post_task
 * queues closures that one-shot thread timers run in posting order, and run_steps chains a
 * scenario's steps so that each one is posted only after the one before it has run. on_navigate
 * and on_reload pick the steps by the scenario name and by how many loads and reloads have been
 * counted, and the steps act through the current controller's view. All state is file-level
 * globals, and reset_scenario clears the counters, the fake clock and the record of host posts.
 */
#include "scenario.h"

#include <deque>
#include <memory>
#include <vector>

#include "fake_objects.h"

namespace fake_webview {

namespace {

DWORD ui_thread_id = 0;
FakeController* current = nullptr;
// Shared by post_task and run_next_task; each timer firing takes the front, so tasks run in
// posting order whatever their delays.
std::deque<std::function<void()>> tasks;
// Navigations counted by on_navigate and reloads counted by on_reload; the crash and loop
// scenarios compare them to tell a first load from a recovered one.
int loads = 0;
int reloads = 0;
// Environment creations so far; next_environment_creation pre-increments it, so the first creation
// sees 1.
int creations = 0;
// Set by update_runtime, read through uninstalled(), and cleared only by reset_scenario.
bool replaced = false;
// Fake milliseconds returned by clock_ms; only the unresponsive steps advance it.
ULONGLONG fake_clock = 0;
// The suspended helper process of the current environment; a null hProcess means none is recorded.
PROCESS_INFORMATION browser{};

const std::wstring origin = L"https://pimbelclean.localhost";
// Every message the host posted, oldest first, searched by posted_prefix.
std::vector<std::wstring> posts;

// Timer callback of post_task. A thread timer repeats until killed, so it is killed first to make
// it one-shot; it then runs the oldest queued task, which may be one posted before the task whose
// timer fired. An empty queue means earlier firings already ran everything.
void CALLBACK run_next_task(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (tasks.empty()) {
        return;
    }
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    // The task is moved out and popped before it runs, so a task that posts further tasks adds
    // them behind the rest of the queue.
    task();
}

// Null while no controller is current; every step that calls through it directly requires a loaded
// page.
FakeWebView* view() {
    return current != nullptr ? current->view() : nullptr;
}

std::string rect_text(const RECT& rect) {
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) +
           " " + std::to_string(rect.bottom);
}

// Logs whether the host window is minimized or maximized, with the controller's bounds next to the
// parent's client rectangle, so the log shows both after each window command.
void log_window_state() {
    if (view() == nullptr) {
        return;
    }
    HWND parent = view()->parent();
    RECT client{};
    GetClientRect(parent, &client);
    log_line("window iconic=" + std::to_string(IsIconic(parent) ? 1 : 0) +
             " zoomed=" + std::to_string(IsZoomed(parent) ? 1 : 0) + " bounds " +
             rect_text(current->bounds()) + " client " + rect_text(client));
}

// Asks the view to serve a URI as the page would and logs the answer or its absence. With
// keep_body the content goes to the log path plus ".body", overwritten on each call, so a test can
// compare the served bytes.
void request_resource(const std::wstring& uri, bool keep_body) {
    if (view() == nullptr) {
        return;
    }
    FakeResponse* response = view()->raise_resource_request(uri);
    if (response == nullptr) {
        log_line("resource " + narrow(uri.c_str()) + " no response");
        return;
    }
    log_line("resource " + narrow(uri.c_str()) + " " + response->describe());
    if (keep_body) {
        const std::wstring path = widen(setting(L"PIMBEL_FAKE_WEBVIEW_LOG") + ".body");
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const std::string body = response->content();
            DWORD written = 0;
            WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    // Reached only with a response; it is released once its description and body have been read.
    response->Release();
}

// Sends a message from the page's own origin; drive's request with id 7 uses a foreign origin
// instead.
void page_message(const std::wstring& json) {
    if (view() != nullptr) {
        view()->raise_message(origin + L"/index.html", json);
    }
}

// What the system does with a drag request: the press arrives as a posted non-client button
// message, and the default handling turns it into the move command.
bool saw_caption_press = false;
bool saw_move_command = false;
// Hooks on the UI thread, installed just before the drag request and removed in the following
// step.
HHOOK posted_hook = nullptr;
HHOOK sent_hook = nullptr;

// WH_GETMESSAGE hook: sees posted messages as they leave the queue and records a left press on the
// caption.
LRESULT CALLBACK watch_posted(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && message->message == WM_NCLBUTTONDOWN && message->wParam == HTCAPTION) {
        saw_caption_press = true;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK watch_sent(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
    // The low four bits of a system command's wParam are used by the system, so they are masked
    // off before comparing with SC_MOVE.
    if (code == HC_ACTION && message->message == WM_SYSCOMMAND && (message->wParam & 0xFFF0) == SC_MOVE) {
        saw_move_command = true;
        // Nothing holds the mouse button in this test: end the move loop as a release would.
        PostMessageW(message->hwnd, WM_LBUTTONUP, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Posts step next and, once it has run, posts the one after it, so each step gets its own delay
// and tasks queued meanwhile run between steps. Every posted closure holds a copy of the pointer,
// which keeps the vector alive; for an empty vector nothing is posted.
void run_steps(std::shared_ptr<std::vector<std::function<void()>>> steps, std::size_t next) {
    if (next >= steps->size()) {
        return;
    }
    post_task([steps, next] {
        (*steps)[next]();
        run_steps(steps, next + 1);
    });
}

// The default scenario: navigations to its own and a foreign origin, resource requests for its
// page, a foreign URL, a missing file and a path climbing out of the root, a new window and a
// foreign-origin message, then window commands each followed by a state log, the watched drag and
// a close.
std::vector<std::function<void()>> drive_steps() {
    return {
        [] { view()->raise_navigation(origin + L"/index.html"); },
        [] { view()->raise_navigation(L"https://example.com/"); },
        [] { request_resource(origin + L"/index.html", true); },
        [] { request_resource(L"https://example.com/app.js", false); },
        [] { request_resource(origin + L"/missing.js", false); },
        [] { request_resource(origin + L"/../index.html", false); },
        [] { view()->raise_new_window(); },
        [] {
            view()->raise_message(L"https://example.com/", L"{\"id\":7,\"cmd\":\"app_version\",\"args\":{}}");
        },
        [] { page_message(L"{\"id\":1,\"cmd\":\"app_version\",\"args\":{}}"); },
        [] { page_message(L"{\"id\":2,\"window\":\"minimize\"}"); },
        [] { log_window_state(); },
        [] { page_message(L"{\"id\":3,\"window\":\"toggleMaximize\"}"); },
        [] { log_window_state(); },
        [] { page_message(L"{\"id\":4,\"window\":\"toggleMaximize\"}"); },
        [] { log_window_state(); },
        [] {
            // Both hooks watch only the UI thread, where the drag's messages arrive.
            posted_hook = SetWindowsHookExW(WH_GETMESSAGE, watch_posted, nullptr, GetCurrentThreadId());
            sent_hook = SetWindowsHookExW(WH_CALLWNDPROC, watch_sent, nullptr, GetCurrentThreadId());
            page_message(L"{\"id\":5,\"window\":\"startDragging\"}");
        },
        [] {
            // Read one step later: WM_TIMER is generated only when the queue holds nothing else,
            // so the posted press and the move it leads to are handled before this step runs.
            UnhookWindowsHookEx(posted_hook);
            UnhookWindowsHookEx(sent_hook);
            log_line(std::string("drag caption-press=") + (saw_caption_press ? "1" : "0") +
                     " move=" + (saw_move_command ? "1" : "0"));
        },
        [] { page_message(L"{\"id\":6,\"window\":\"close\"}"); },
    };
}

// After a recovery the page starts again: it talks, and the window is closed.
// Like the real page, a loaded page numbers its requests from 1.
std::vector<std::function<void()>> recovered_steps() {
    return {[] { page_message(L"{\"id\":1,\"cmd\":\"app_version\",\"args\":{}}"); },
            [] { page_message(L"{\"id\":2,\"window\":\"close\"}"); }};
}

// Builds an app_version request with the given id, the same text the literal requests use.
std::wstring version_message(int id) {
    return L"{\"id\":" + std::to_wstring(id) + L",\"cmd\":\"app_version\",\"args\":{}}";
}

// An empty setting counts as missing, so an unset log path never reads as done.
bool file_exists(const std::string& path) {
    return !path.empty() && GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The reloaded page of "slow-crash": lets the uninstall go on and talks, with ids from 1, until the
// uninstaller has done its work, and a while after, so that a late answer would still arrive.
void talk_until_uninstalled(int id, int after) {
    // Sends request id every 100 ms. Once the uninstaller's log exists, after counts down each
    // tick, and at zero the page asks to close. From (3, 10) with the log first seen at id 5,
    // versions 5 to 15 go out after it and the close is id 16, about a second later.
    post_task(
        [id, after] {
            page_message(version_message(id));
            const bool done = file_exists(setting(L"PIMBEL_FAKE_LOG"));
            if (done && after == 0) {
                page_message(L"{\"id\":" + std::to_wstring(id + 1) + L",\"window\":\"close\"}");
                return;
            }
            talk_until_uninstalled(id + 1, done ? after - 1 : after);
        },
        100);
}

// The reloaded page of "slow-crash-resume" as the real one starts: it asks what still runs, waits
// for the uninstall's end, lets the uninstaller finish, and once the end has come asks again.
void resume_until_ended(int ticks) {
    // Polls every 100 ms for any host post beginning with id 2, as an answer to the wait_work
    // request would; 600 ticks cap the wait at about a minute. Either way it then asks
    // running_work as id 3 and closes as id 4.
    post_task(
        [ticks] {
            if (posted_prefix(L"{\"id\":2,") || ticks == 0) {
                page_message(L"{\"id\":3,\"cmd\":\"running_work\",\"args\":{}}");
                page_message(L"{\"id\":4,\"window\":\"close\"}");
                return;
            }
            resume_until_ended(ticks - 1);
        },
        100);
}

// First load of both slow-crash scenarios: lists programs, starts an uninstall, then crashes the
// page process while it runs; on_reload plays the reloaded page.
std::vector<std::function<void()>> slow_crash_steps() {
    return {
        [] { page_message(L"{\"id\":1,\"cmd\":\"list_programs\",\"args\":{}}"); },
        [] {
            page_message(L"{\"id\":2,\"cmd\":\"run_uninstall\",\"args\":{\"id\":\"hkcu:PimbelSlowApp\"}}");
        },
        [] { view()->raise_process_failed(ProcessFailedKind::render_process_exited); },
    };
}

// Speaks once, reports the page unresponsive at every 5 s of fake time up to seconds, then speaks
// and closes. For 12 seconds the reports come at 0, 5 and 10, with the clock at start, start +
// 5000 and start + 10000 as each is raised.
std::vector<std::function<void()>> unresponsive_steps(int seconds) {
    std::vector<std::function<void()>> steps{[] { page_message(version_message(1)); }};
    // Captured when the steps are built, so every report is measured from the clock at navigation.
    const ULONGLONG start = fake_clock;
    for (int at = 0; at <= seconds; at += 5) {
        steps.push_back([start, at] {
            fake_clock = start + static_cast<ULONGLONG>(at) * 1000;
            view()->raise_process_failed(ProcessFailedKind::render_process_unresponsive);
        });
    }
    steps.push_back([] { page_message(version_message(2)); });
    steps.push_back([] { page_message(L"{\"id\":3,\"window\":\"close\"}"); });
    return steps;
}

// The registration now names the next version; this copy answers every later creation with the
// error of a removed runtime.
void update_runtime() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(
            HKEY_LOCAL_MACHINE,
            L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
            0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const std::wstring next = widen(setting(L"PIMBEL_FAKE_NEXT_VERSION"));
        // The byte count includes the terminating null: a value of n characters is stored as (n +
        // 1) * 2 bytes.
        RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(next.c_str()),
                       static_cast<DWORD>((next.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // Marked replaced even when the key could not be opened.
    replaced = true;
}

} // namespace

// An empty setting means the drive scenario.
std::string scenario_name() {
    const std::string name = setting(L"PIMBEL_FAKE_WEBVIEW");
    return name.empty() ? "drive" : name;
}

DWORD ui_thread() {
    return ui_thread_id;
}
void set_ui_thread(DWORD thread) {
    ui_thread_id = thread;
}

// Timers without a window belong to the calling thread, so a task runs on the thread that posted
// it; callers on the UI thread get it run by that thread's message loop.
void post_task(std::function<void()> task, UINT delay_ms) {
    tasks.push_back(std::move(task));
    SetTimer(nullptr, 0, delay_ms, run_next_task);
}

void set_current_controller(FakeController* controller) {
    current = controller;
}

int next_environment_creation() {
    return ++creations;
}

bool uninstalled() {
    return replaced;
}

// Looks up the module holding this very function, so the path is this library's, not the host
// executable's; the unchanged reference count leaves nothing to free.
std::string module_path() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&module_path), &self);
    // 32768 wide characters is the longest path Windows allows; the string is cut to the returned
    // length, empty if the call fails.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size())));
    return narrow(path.c_str());
}

// Ends the process, waits up to 5 s for it, closes both handles and clears the record, so a second
// call does nothing.
void end_browser_process() {
    if (browser.hProcess != nullptr) {
        TerminateProcess(browser.hProcess, 0);
        WaitForSingleObject(browser.hProcess, 5000);
        CloseHandle(browser.hProcess);
        CloseHandle(browser.hThread);
        browser = {};
    }
}

// A zero-wait WAIT_TIMEOUT means the previous environment's process was still running when the new
// one started; that is logged before it is ended.
void start_browser_process() {
    if (browser.hProcess != nullptr) {
        log_line(std::string("previous browser alive=") +
                 (WaitForSingleObject(browser.hProcess, 0) == WAIT_TIMEOUT ? "1" : "0"));
        end_browser_process();
    }
    // Suspended, it does nothing until it is ended; Wine starts it like any other program.
    wchar_t command[] = L"C:\\windows\\system32\\cmd.exe /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into its command line, so the command is a writable array rather
    // than a literal.
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &browser)) {
        // On failure the record is cleared, so browser_process_id reports 0 and
        // end_browser_process does nothing.
        browser = {};
    }
}

UINT32 browser_process_id() {
    return browser.dwProcessId;
}

void end_browser_process_later() {
    // A real browser takes a moment to let go of its data folder after the crash is reported.
    const HANDLE process = browser.hProcess;
    // The handle is captured now; if the record is replaced or cleared within the 300 ms, the
    // comparison fails and nothing is terminated. Closing the handle is left to
    // end_browser_process.
    post_task(
        [process] {
            if (process != nullptr && process == browser.hProcess) {
                TerminateProcess(process, 0);
            }
        },
        300);
}

void note_post(const std::wstring& message) {
    posts.push_back(message);
}

// Linear scan; true as soon as any recorded post begins with the prefix.
bool posted_prefix(const std::wstring& prefix) {
    for (const std::wstring& post : posts) {
        if (post.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

ULONGLONG clock_ms() {
    return fake_clock;
}

// Clears counters, fake clock and the post record; the task queue, the current controller, the UI
// thread and the browser process are left as they are.
void reset_scenario() {
    loads = 0;
    reloads = 0;
    creations = 0;
    replaced = false;
    fake_clock = 0;
    posts.clear();
}

// Counts the load and picks this page's steps. Branch order matters: the crash scenarios test
// loads > 1 before their first-load branch, and runtime-update's updated copy is told apart by a
// module path holding the next version as a folder name. A name with no branch, such as idle, gets
// no steps.
void on_navigate() {
    ++loads;
    const std::string name = scenario_name();
    const bool updated_copy =
        name == "runtime-update" &&
        module_path().find("\\" + setting(L"PIMBEL_FAKE_NEXT_VERSION") + "\\") != std::string::npos;
    std::vector<std::function<void()>> steps;
    if (name == "drive") {
        steps = drive_steps();
    } else if (name == "close" || name == "fail-environment-once") {
        steps = {[] { page_message(L"{\"id\":1,\"cmd\":\"app_version\",\"args\":{}}"); },
                 [] { page_message(L"{\"id\":2,\"window\":\"close\"}"); }};
    } else if ((name == "browser-crash" || name == "render-crash-dead") && loads > 1) {
        steps = recovered_steps();
    } else if (name == "render-crash" || name == "browser-crash" || name == "render-crash-dead") {
        const auto kind = name == "browser-crash" ? ProcessFailedKind::browser_process_exited
                                                  : ProcessFailedKind::render_process_exited;
        steps = {[] { page_message(L"{\"id\":1,\"cmd\":\"app_version\",\"args\":{}}"); },
                 [kind] { view()->raise_process_failed(kind); }};
    } else if (name == "render-loop" || name == "browser-loop" ||
               ((name == "render-loop-5" || name == "browser-loop-5") && loads + reloads <= 5)) {
        // The loop-5 names crash while loads + reloads is at most 5. For render-loop-5 a reload
        // leaves loads at 1 and adds one reload, so the first load and four reloads (sums 1 to 5)
        // crash and the fifth reload, sum 6, recovers.
        const auto kind = name.starts_with("render-loop") ? ProcessFailedKind::render_process_exited
                                                          : ProcessFailedKind::browser_process_exited;
        steps = {[kind] { view()->raise_process_failed(kind); }};
    } else if (name == "render-loop-5" || name == "browser-loop-5") {
        steps = recovered_steps();
    } else if (name == "theme") {
        // The page is served and passes the user's choice; then the test changes Windows' theme.
        steps = {[] { request_resource(origin + L"/index.html", true); },
                 [] { page_message(L"{\"id\":1,\"window\":\"themeSystem\"}"); }};
    } else if (name.starts_with("unresponsive-")) {
        // The digits after the 13 characters of "unresponsive-" give the seconds, so
        // unresponsive-12 yields 12.
        steps = unresponsive_steps(std::stoi(name.substr(13)));
    } else if (name == "slow-crash" || name == "slow-crash-resume") {
        steps = slow_crash_steps();
    } else if (name == "runtime-update" && updated_copy) {
        steps = recovered_steps();
    } else if (name == "runtime-update") {
        steps = {[] { page_message(version_message(1)); },
                 [] {
                     update_runtime();
                     view()->raise_process_failed(ProcessFailedKind::browser_process_exited);
                 }};
    }
    // Empty steps go through too; run_steps then posts nothing.
    run_steps(std::make_shared<std::vector<std::function<void()>>>(std::move(steps)), 0);
}

// Counts the reload; render-loop names replay on_navigate, unresponsive names let their running
// steps go on, slow-crash names play their own reloaded page, and the rest recover.
void on_reload() {
    ++reloads;
    const std::string name = scenario_name();
    if (name == "render-loop" || name == "render-loop-5") {
        --loads; // counted again as a load
        on_navigate();
        return;
    }
    if (name.starts_with("unresponsive-")) {
        return; // the scenario's own steps go on
    }
    // Created before the uninstaller looks for it, so one signal reaches it whenever it looks.
    static HANDLE go = nullptr;
    if (name.starts_with("slow-crash") && go == nullptr) {
        // Manual-reset, initially unset and named by setting; being static, it is created only
        // once per process.
        go = CreateEventW(nullptr, TRUE, FALSE, widen(setting(L"PIMBEL_FAKE_UNINSTALL_EVENT")).c_str());
    }
    if (name == "slow-crash-resume") {
        run_steps(std::make_shared<std::vector<std::function<void()>>>(std::vector<std::function<void()>>{
                      [] { page_message(L"{\"id\":1,\"cmd\":\"running_work\",\"args\":{}}"); },
                      [] {
                          page_message(L"{\"id\":2,\"cmd\":\"wait_work\",\"args\":{\"work\":1}}");
                          // The wait_work request is sent before the uninstaller is let go, within
                          // the same task.
                          SetEvent(go);
                          resume_until_ended(600);
                      }}),
                  0);
        return;
    }
    if (name == "slow-crash") {
        run_steps(std::make_shared<std::vector<std::function<void()>>>(std::vector<std::function<void()>>{
                      [] { page_message(version_message(1)); }, [] { page_message(version_message(2)); },
                      [] {
                          SetEvent(go);
                          // Ids continue from 3, after the two requests above.
                          talk_until_uninstalled(3, 10);
                      }}),
                  0);
        return;
    }
    // Every other scenario's reload plays the recovered page.
    run_steps(std::make_shared<std::vector<std::function<void()>>>(recovered_steps()), 0);
}

} // namespace fake_webview
