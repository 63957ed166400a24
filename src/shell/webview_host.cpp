#include "shell/webview_host.h"

#include <shlwapi.h>

#include <optional>
#include <utility>

#include "page/page_origin.h"
#include "platform/com.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "shell/com_handler.h"
#include "shell/environment_options.h"
#include "shell/recovery_policy.h"
#include "shell/ui_task.h"

namespace pimbel::shell {

using page::answer_resource_request;
using page::is_page_origin;
using page::page_request_filter;
using page::page_url;
using page::ResourceAnswer;
using platform::com_ptr;

namespace {

// A text a runtime getter hands out, or none when the getter failed.
template <typename Getter> std::optional<std::string> read_text(Getter&& get) {
    platform::cotaskmem_string text;
    if (FAILED(get(text.put())) || !text) {
        return std::nullopt;
    }
    return platform::from_wide(text.get());
}

// How long a recreation waits for the old browser process to let go of the data folder.
constexpr std::uint64_t browser_exit_wait_ms = 5000;
constexpr unsigned browser_exit_poll_ms = 50;

// What the page is told once it talks again after a recovery: whatever it held is gone.
constexpr char reloaded_notice[] = R"({"notice":"reloaded"})";

com_ptr<IStream> memory_stream(std::string_view bytes) {
    return com_ptr<IStream>::attach(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
}

} // namespace

struct WebViewHost::State : std::enable_shared_from_this<WebViewHost::State> {
    HWND parent = nullptr;
    Hooks hooks;
    std::string start_file;
    std::wstring user_data_folder;
    std::optional<PixelRect> bounds;
    std::optional<Rgb> background;
    bool closed = false;
    bool creation_retried = false;
    RecoveryPolicy recovery;
    bool announce_reload = false;
    // The load of the page now shown; raised before every navigation, reload and recreation.
    std::uint64_t page_load = 0;
    // The page's process ended and no new load has begun: nothing posted now would reach a page.
    bool page_gone = false;
    // The browser process of the current view, to wait for when the view is recreated.
    UINT32 browser_pid = 0;

    com_ptr<ICoreWebView2Environment> environment;
    com_ptr<ICoreWebView2Controller> controller;
    com_ptr<ICoreWebView2> view;
    EventToken resource_token{};
    EventToken navigation_token{};
    EventToken message_token{};
    EventToken new_window_token{};
    EventToken failure_token{};

    void fail(const char* step, HRESULT result) {
        fail_with(std::string(step) + platform::hresult_text(result));
    }

    void fail_with(std::string reason) {
        if (closed) {
            return;
        }
        if (busy()) {
            // Ending the program would end the uninstall or the cleaning with it: start the view
            // again a little later instead, and keep doing so while the work runs.
            release_view();
            post_ui_task(
                [weak = weak_from_this()] {
                    if (auto self = weak.lock(); self && !self->closed) {
                        self->recreate(0);
                    }
                },
                1000);
            return;
        }
        closed = true;
        hooks.on_failure(std::move(reason));
    }

    void next_load() {
        ++page_load;
        page_gone = false;
    }

    bool busy() const { return hooks.work_running && hooks.work_running(); }

    std::uint64_t now() const { return hooks.clock ? hooks.clock() : GetTickCount64(); }

    void apply_bounds() {
        if (controller && bounds) {
            controller->put_Bounds(RECT{bounds->left, bounds->top, bounds->right, bounds->bottom});
        }
    }

    void apply_background() {
        if (!controller || !background) {
            return;
        }
        // A runtime too old for it keeps its white: the page paints its own colour soon after.
        if (const auto controller2 = controller.query<ICoreWebView2Controller2>()) {
            controller2->put_DefaultBackgroundColor(
                WebViewColor{255, background->red, background->green, background->blue});
        }
    }

    void begin() {
        std::weak_ptr<State> weak = weak_from_this();
        auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [weak](HRESULT result, ICoreWebView2Environment* created) {
                if (auto self = weak.lock()) {
                    self->environment_created(result, created);
                }
                return S_OK;
            });
        // Searched again every time: after an update of the runtime the version found before is gone.
        const auto runtime = hooks.find_runtime();
        if (!runtime) {
            fail_with(runtime.error());
            return;
        }
        const auto options = make_environment_options(platform::to_wide(runtime->version));
        const HRESULT result =
            runtime->library.create_environment(user_data_folder, options.get(), handler.get());
        if (FAILED(result)) {
            fail("无法创建网页视图环境：", result);
        }
    }

    void environment_created(HRESULT result, ICoreWebView2Environment* created) {
        if (closed) {
            return;
        }
        if (FAILED(result) || created == nullptr) {
            // The runtime may fail a first creation while it updates or starts; the system's own
            // loader tries once more before giving up, and so do we.
            if (!creation_retried) {
                creation_retried = true;
                begin();
                return;
            }
            fail("无法创建网页视图环境：", FAILED(result) ? result : E_POINTER);
            return;
        }
        creation_retried = false;
        environment = com_ptr<ICoreWebView2Environment>::share(created);
        std::weak_ptr<State> weak = weak_from_this();
        auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
            [weak](HRESULT result, ICoreWebView2Controller* created) {
                if (auto self = weak.lock()) {
                    self->controller_created(result, created);
                }
                return S_OK;
            });
        if (const HRESULT started = environment->CreateCoreWebView2Controller(parent, handler.get());
            FAILED(started)) {
            fail("无法创建网页视图控制器：", started);
        }
    }

    void controller_created(HRESULT result, ICoreWebView2Controller* created) {
        if (closed) {
            // The window went away while the controller was being made: it must not outlive it.
            if (SUCCEEDED(result) && created != nullptr) {
                created->Close();
            }
            return;
        }
        if (FAILED(result) || created == nullptr) {
            fail("无法创建网页视图控制器：", FAILED(result) ? result : E_POINTER);
            return;
        }
        controller = com_ptr<ICoreWebView2Controller>::share(created);
        // Before anything is shown: a dark start must not flash white.
        apply_background();
        if (const HRESULT got = controller->get_CoreWebView2(view.put()); FAILED(got) || !view) {
            fail("无法取得网页视图：", FAILED(got) ? got : E_POINTER);
            return;
        }
        if (const HRESULT configured = configure_settings(); FAILED(configured)) {
            fail("无法设置网页视图：", configured);
            return;
        }
        if (const HRESULT subscribed = subscribe(); FAILED(subscribed)) {
            fail("无法设置网页视图：", subscribed);
            return;
        }
        apply_bounds();
        controller->MoveFocus(MoveFocusReason::programmatic);
        if (FAILED(view->get_BrowserProcessId(&browser_pid))) {
            browser_pid = 0;
        }
        next_load();
        if (const HRESULT navigated = view->Navigate(platform::to_wide(page_url(start_file)).c_str());
            FAILED(navigated)) {
            fail("无法打开页面：", navigated);
        }
    }

    HRESULT configure_settings() {
        com_ptr<ICoreWebView2Settings> settings;
        HRESULT result = view->get_Settings(settings.put());
        if (FAILED(result) || !settings) {
            return FAILED(result) ? result : E_POINTER;
        }
        for (auto put : {&ICoreWebView2Settings::put_AreDefaultContextMenusEnabled,
                         &ICoreWebView2Settings::put_IsStatusBarEnabled,
                         &ICoreWebView2Settings::put_IsZoomControlEnabled,
                         &ICoreWebView2Settings::put_AreDevToolsEnabled}) {
            if (result = (settings.get()->*put)(FALSE); FAILED(result)) {
                return result;
            }
        }
        // Without the browser's own keys F5 reaches the page, which refreshes its list instead of
        // reloading itself; runtimes too old to know the setting keep their keys.
        if (const auto settings3 = settings.query<ICoreWebView2Settings3>()) {
            return settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
        }
        return S_OK;
    }

    HRESULT subscribe() {
        std::weak_ptr<State> weak = weak_from_this();
        auto resources = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
            [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                auto self = weak.lock();
                return self && args != nullptr ? self->resource_requested(*args) : S_OK;
            });
        auto navigation = make_handler<ICoreWebView2NavigationStartingEventHandler>(
            [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                return args != nullptr ? navigation_starting(*args) : S_OK;
            });
        auto messages = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
            [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                if (auto self = weak.lock(); self && args != nullptr) {
                    self->message_received(*args);
                }
                return S_OK;
            });
        // Pages of ours never open windows; a stray link or script must not open a browser window
        // that none of these rules governs.
        auto new_windows = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                return args != nullptr ? args->put_Handled(TRUE) : S_OK;
            });
        auto failures = make_handler<ICoreWebView2ProcessFailedEventHandler>(
            [weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                if (auto self = weak.lock(); self && args != nullptr) {
                    self->process_failed(*args);
                }
                return S_OK;
            });

        HRESULT result = view->add_WebResourceRequested(resources.get(), &resource_token);
        if (SUCCEEDED(result)) {
            result = view->AddWebResourceRequestedFilter(platform::to_wide(page_request_filter).c_str(),
                                                         WebResourceContext::all);
        }
        if (SUCCEEDED(result)) {
            result = view->add_NavigationStarting(navigation.get(), &navigation_token);
        }
        if (SUCCEEDED(result)) {
            result = view->add_WebMessageReceived(messages.get(), &message_token);
        }
        if (SUCCEEDED(result)) {
            result = view->add_NewWindowRequested(new_windows.get(), &new_window_token);
        }
        if (SUCCEEDED(result)) {
            result = view->add_ProcessFailed(failures.get(), &failure_token);
        }
        return result;
    }

    static PageFailure failure_of(ProcessFailedKind kind) {
        switch (kind) {
        case ProcessFailedKind::render_process_exited:
            return PageFailure::page_exited;
        case ProcessFailedKind::render_process_unresponsive:
            return PageFailure::page_unresponsive;
        case ProcessFailedKind::browser_process_exited:
            return PageFailure::browser_exited;
        default:
            return PageFailure::other;
        }
    }

    void process_failed(ICoreWebView2ProcessFailedEventArgs& args) {
        ProcessFailedKind kind{};
        if (closed || FAILED(args.get_ProcessFailedKind(&kind))) {
            return;
        }
        if (kind == ProcessFailedKind::render_process_exited ||
            kind == ProcessFailedKind::browser_process_exited) {
            page_gone = true;
        }
        // Not here: recovery releases the view whose event this is, and with it this handler, which
        // must return first.
        post_ui_task([weak = weak_from_this(), kind, at = now()] {
            if (auto self = weak.lock()) {
                self->recover(kind, at);
            }
        });
    }

    void recover(ProcessFailedKind kind, std::uint64_t reported_at) {
        if (closed) {
            return;
        }
        const PageFailure failure = failure_of(kind);
        switch (recovery.on_failure(failure, reported_at, busy())) {
        case Recovery::none:
            break;
        case Recovery::reload:
            if (!view) {
                break; // the view is being recreated already
            }
            // The view and its browser live on: a new page process comes with a reload.
            announce_reload = true;
            next_load();
            if (FAILED(view->Reload())) {
                // The browser went too (its own report may still be on the way): start it again.
                const UINT32 old_browser = browser_pid;
                release_view();
                recreate(old_browser);
            }
            break;
        case Recovery::recreate: {
            if (!view) {
                break; // the view is being recreated already
            }
            // Every object of the old browser is dead: start again from the environment.
            const UINT32 old_browser = browser_pid;
            release_view();
            recreate(old_browser);
            break;
        }
        case Recovery::give_up:
            fail_with(failure == PageFailure::browser_exited
                          ? "网页视图的浏览器进程反复意外结束，已停止重新创建网页视图"
                          : "网页视图的页面进程反复意外结束，已停止重新加载页面");
            break;
        }
    }

    // A new environment on the same data folder once the old browser process has let go of it, or
    // once waiting has taken too long.
    void recreate(UINT32 old_browser) {
        announce_reload = true;
        next_load();
        auto process = std::make_shared<platform::unique_handle>(
            old_browser != 0 ? OpenProcess(SYNCHRONIZE, FALSE, old_browser) : nullptr);
        wait_for_browser(std::move(process), GetTickCount64() + browser_exit_wait_ms);
    }

    void wait_for_browser(std::shared_ptr<platform::unique_handle> process, std::uint64_t deadline) {
        if (closed) {
            return;
        }
        if (*process && WaitForSingleObject(process->get(), 0) == WAIT_TIMEOUT &&
            GetTickCount64() < deadline) {
            post_ui_task(
                [weak = weak_from_this(), process, deadline] {
                    if (auto self = weak.lock()) {
                        self->wait_for_browser(process, deadline);
                    }
                },
                browser_exit_poll_ms);
            return;
        }
        begin();
    }

    HRESULT resource_requested(ICoreWebView2WebResourceRequestedEventArgs& args) {
        if (closed || !environment) {
            return S_OK;
        }
        com_ptr<ICoreWebView2WebResourceRequest> request;
        if (FAILED(args.get_Request(request.put())) || !request) {
            return S_OK;
        }
        const std::string url = read_text([&](LPWSTR* out) { return request->get_Uri(out); }).value_or("");
        const ResourceAnswer answer = answer_resource_request(url, start_file, hooks.files);
        com_ptr<IStream> content;
        if (answer.status == 200) {
            content = memory_stream(answer.body);
            if (!content) {
                return E_OUTOFMEMORY;
            }
        }
        com_ptr<ICoreWebView2WebResourceResponse> response;
        const HRESULT created = environment->CreateWebResourceResponse(
            content.get(), answer.status, platform::to_wide(answer.reason).c_str(),
            platform::to_wide(answer.headers).c_str(), response.put());
        if (FAILED(created)) {
            return created;
        }
        return args.put_Response(response.get());
    }

    static HRESULT navigation_starting(ICoreWebView2NavigationStartingEventArgs& args) {
        const std::optional<std::string> url = read_text([&](LPWSTR* out) { return args.get_Uri(out); });
        if (!url || !is_page_origin(*url)) {
            return args.put_Cancel(TRUE);
        }
        return S_OK;
    }

    void message_received(ICoreWebView2WebMessageReceivedEventArgs& args) {
        if (closed) {
            return;
        }
        const std::optional<std::string> source =
            read_text([&](LPWSTR* out) { return args.get_Source(out); });
        if (!source || !is_page_origin(*source)) {
            return;
        }
        recovery.on_page_alive();
        std::optional<std::string> message =
            read_text([&](LPWSTR* out) { return args.get_WebMessageAsJson(out); });
        if (message && announce_reload) {
            announce_reload = false;
            view->PostWebMessageAsJson(platform::to_wide(reloaded_notice).c_str());
        }
        if (message) {
            hooks.on_message(std::move(*message), page_load);
        }
    }

    // Unsubscribes, closes the controller and drops every runtime object of this view.
    void release_view() {
        if (view) {
            view->remove_WebResourceRequested(resource_token);
            view->remove_NavigationStarting(navigation_token);
            view->remove_WebMessageReceived(message_token);
            view->remove_NewWindowRequested(new_window_token);
            view->remove_ProcessFailed(failure_token);
        }
        if (controller) {
            controller->Close();
        }
        view.reset();
        controller.reset();
        environment.reset();
        browser_pid = 0;
    }

    void shut_down() {
        closed = true;
        release_view();
    }
};

WebViewHost::WebViewHost(HWND parent, Hooks hooks) : state_(std::make_shared<State>()) {
    state_->parent = parent;
    state_->hooks = std::move(hooks);
}

WebViewHost::~WebViewHost() {
    shut_down();
}

void WebViewHost::start(const std::wstring& user_data_folder, std::string start_file) {
    state_->start_file = std::move(start_file);
    state_->user_data_folder = user_data_folder;
    state_->begin();
}

void WebViewHost::set_bounds(PixelRect bounds) {
    state_->bounds = bounds;
    state_->apply_bounds();
}

void WebViewHost::notify_parent_moved() {
    if (state_->controller) {
        state_->controller->NotifyParentWindowPositionChanged();
    }
}

void WebViewHost::focus() {
    if (state_->controller) {
        state_->controller->MoveFocus(MoveFocusReason::programmatic);
    }
}

void WebViewHost::set_background(Rgb color) {
    state_->background = color;
    state_->apply_background();
}

bool WebViewHost::post_notice(const std::string& json) {
    if (state_->closed || !state_->view) {
        return false;
    }
    return SUCCEEDED(state_->view->PostWebMessageAsJson(platform::to_wide(json).c_str()));
}

bool WebViewHost::post_json(const std::string& json, std::uint64_t page_load) {
    // An answer to a page that has since been reloaded would resolve whichever request of the new
    // page happens to carry the same number.
    if (state_->closed || !state_->view || state_->page_gone || page_load != state_->page_load) {
        return false;
    }
    return SUCCEEDED(state_->view->PostWebMessageAsJson(platform::to_wide(json).c_str()));
}

void WebViewHost::shut_down() {
    state_->shut_down();
}

} // namespace pimbel::shell
