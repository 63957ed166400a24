#include "scenario.h"

#include <deque>
#include <memory>
#include <vector>

#include "fake_objects.h"

namespace fake_webview {

namespace {

DWORD ui_thread_id = 0;
FakeController* current = nullptr;
std::deque<std::function<void()>> tasks;

const std::wstring origin = L"https://pimbelclean.localhost";

void CALLBACK run_next_task(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (tasks.empty()) {
        return;
    }
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    task();
}

FakeWebView* view() {
    return current != nullptr ? current->view() : nullptr;
}

std::string rect_text(const RECT& rect) {
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) +
           " " + std::to_string(rect.bottom);
}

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
    response->Release();
}

void page_message(const std::wstring& json) {
    if (view() != nullptr) {
        view()->raise_message(origin + L"/index.html", json);
    }
}

// What the system does with a drag request: the press arrives as a posted non-client button
// message, and the default handling turns it into the move command.
bool saw_caption_press = false;
bool saw_move_command = false;
HHOOK posted_hook = nullptr;
HHOOK sent_hook = nullptr;

LRESULT CALLBACK watch_posted(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && message->message == WM_NCLBUTTONDOWN && message->wParam == HTCAPTION) {
        saw_caption_press = true;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK watch_sent(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && message->message == WM_SYSCOMMAND && (message->wParam & 0xFFF0) == SC_MOVE) {
        saw_move_command = true;
        // Nothing holds the mouse button in this test: end the move loop as a release would.
        PostMessageW(message->hwnd, WM_LBUTTONUP, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void run_steps(std::shared_ptr<std::vector<std::function<void()>>> steps, std::size_t next) {
    if (next >= steps->size()) {
        return;
    }
    post_task([steps, next] {
        (*steps)[next]();
        run_steps(steps, next + 1);
    });
}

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
            posted_hook = SetWindowsHookExW(WH_GETMESSAGE, watch_posted, nullptr, GetCurrentThreadId());
            sent_hook = SetWindowsHookExW(WH_CALLWNDPROC, watch_sent, nullptr, GetCurrentThreadId());
            page_message(L"{\"id\":5,\"window\":\"startDragging\"}");
        },
        [] {
            UnhookWindowsHookEx(posted_hook);
            UnhookWindowsHookEx(sent_hook);
            log_line(std::string("drag caption-press=") + (saw_caption_press ? "1" : "0") +
                     " move=" + (saw_move_command ? "1" : "0"));
        },
        [] { page_message(L"{\"id\":6,\"window\":\"close\"}"); },
    };
}

// After a recovery the page starts again: it talks, and the window is closed.
std::vector<std::function<void()>> recovered_steps() {
    return {[] { page_message(L"{\"id\":2,\"cmd\":\"app_version\",\"args\":{}}"); },
            [] { page_message(L"{\"id\":3,\"window\":\"close\"}"); }};
}

} // namespace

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

void post_task(std::function<void()> task, UINT delay_ms) {
    tasks.push_back(std::move(task));
    SetTimer(nullptr, 0, delay_ms, run_next_task);
}

void set_current_controller(FakeController* controller) {
    current = controller;
}

int next_environment_creation() {
    static int creations = 0;
    return ++creations;
}

void on_navigate() {
    static int loads = 0;
    ++loads;
    const std::string name = scenario_name();
    std::vector<std::function<void()>> steps;
    if (name == "drive") {
        steps = drive_steps();
    } else if (name == "close" || name == "fail-environment-once") {
        steps = {[] { page_message(L"{\"id\":1,\"cmd\":\"app_version\",\"args\":{}}"); },
                 [] { page_message(L"{\"id\":2,\"window\":\"close\"}"); }};
    } else if (name == "browser-crash" && loads > 1) {
        steps = recovered_steps();
    } else if (name == "render-crash" || name == "browser-crash") {
        const auto kind = name == "render-crash" ? ProcessFailedKind::render_process_exited
                                                 : ProcessFailedKind::browser_process_exited;
        steps = {[] { page_message(L"{\"id\":1,\"cmd\":\"app_version\",\"args\":{}}"); },
                 [kind] { view()->raise_process_failed(kind); }};
    } else if (name == "render-loop" || name == "browser-loop") {
        const auto kind = name == "render-loop" ? ProcessFailedKind::render_process_exited
                                                : ProcessFailedKind::browser_process_exited;
        steps = {[kind] { view()->raise_process_failed(kind); }};
    }
    run_steps(std::make_shared<std::vector<std::function<void()>>>(std::move(steps)), 0);
}

void on_reload() {
    const std::string name = scenario_name();
    if (name == "render-loop") {
        on_navigate();
        return;
    }
    run_steps(std::make_shared<std::vector<std::function<void()>>>(recovered_steps()), 0);
}

} // namespace fake_webview
