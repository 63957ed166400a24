/*
 * Implements the fake runtime's COM objects. The environment creates controllers through
 * post_task; each controller owns one FakeWebView, which keeps one HostRef slot per event and
 * whose raise_ methods call those handlers as a runtime would. Every object derives from Counted,
 * so live_objects tracks them all, and each object the host hands in is probed by
 * check_host_object and held through HostRef, whose release logs the count left. Strings returned
 * to the host are CoTaskMemAlloc copies made by task_string.
 */
#include "fake_objects.h"

#include <objbase.h>

#include <cstring>
#include <memory>

#include "platform/com.h"
#include "scenario.h"

namespace fake_webview {

using pimbel::platform::com_ptr;

// Changed only by Counted's constructor and destructor; entry.cpp's DllMain logs it on detach.
std::atomic<int> live_objects{0};

namespace {

std::string flag(BOOL value) {
    return value ? "1" : "0";
}

// Event args: plain records of what the host set.
class NavigationArgs final : public Counted<ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit NavigationArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = task_string(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        cancel_ = cancel;
        return S_OK;
    }
    // Public so raise_navigation can read what the host's handler set once Invoke returns.
    BOOL cancel_ = FALSE;

private:
    std::wstring uri_;
};

class ResourceRequest final : public Counted<ICoreWebView2WebResourceRequest> {
public:
    explicit ResourceRequest(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = task_string(uri_);
        return S_OK;
    }

private:
    std::wstring uri_;
};

class ResourceArgs final : public Counted<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit ResourceArgs(std::wstring uri)
        : request_(com_ptr<ICoreWebView2WebResourceRequest>::attach(new ResourceRequest(std::move(uri)))) {}
    // AddRef before handing out: an out parameter passes a reference the caller must release.
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        request_->AddRef();
        *request = request_.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        // share takes a reference of its own, so the response outlives the host's pointer and is
        // still there after the handler returns.
        response_ = com_ptr<ICoreWebView2WebResourceResponse>::share(response);
        return S_OK;
    }
    // Public so raise_resource_request can read the response after the handler has run.
    com_ptr<ICoreWebView2WebResourceResponse> response_;

private:
    com_ptr<ICoreWebView2WebResourceRequest> request_;
};

class NewWindowArgs final : public Counted<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled;
        return S_OK;
    }
    BOOL handled_ = FALSE;
};

class MessageArgs final : public Counted<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArgs(std::wstring source, std::wstring json)
        : source_(std::move(source)), json_(std::move(json)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
        *source = task_string(source_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
        *json = task_string(json_);
        return S_OK;
    }

private:
    std::wstring source_;
    std::wstring json_;
};

class ProcessFailedArgs final : public Counted<ICoreWebView2ProcessFailedEventArgs> {
public:
    explicit ProcessFailedArgs(ProcessFailedKind kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) override {
        *kind = kind_;
        return S_OK;
    }

private:
    ProcessFailedKind kind_;
};

// One slot per event. A second subscription is logged and then replaces the first, because hold
// releases the old handler before taking the new one. The token is the event's fixed value, 11 for
// NavigationStarting through 15 for ProcessFailed.
template <typename Handler>
HRESULT subscribe(HostRef<Handler>& slot, Handler* handler, EventToken* token, const char* name,
                  int64_t value) {
    if (slot) {
        log_line(std::string("subscribed twice: ") + name);
    }
    check_host_object(std::string(name) + " handler", handler, Handler::iid);
    slot.hold(handler, std::string(name) + " handler");
    token->value = value;
    log_line(std::string("subscribe ") + name);
    return S_OK;
}

// Accepts only that event's fixed token while a handler is held; removing NavigationStarting with
// 12, or removing it twice, logs and returns E_INVALIDARG.
template <typename Handler> HRESULT unsubscribe(HostRef<Handler>& slot, EventToken token, int64_t value) {
    if (token.value != value || !slot) {
        log_line("unsubscribe with an unknown token");
        return E_INVALIDARG;
    }
    slot.release();
    return S_OK;
}

} // namespace

// The byte count includes the terminator: L"ab" copies 3 wide characters, 6 bytes. The host frees
// the copy with CoTaskMemFree.
LPWSTR task_string(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

// Probes the object three times: its own IID must return the very pointer passed in, IUnknown must
// return a non-null pointer, and the unrelated IID must fail with E_NOINTERFACE. Any reference the
// first two probes gained is released, so the check leaves the object's count as it found it.
void check_host_object(const std::string& name, IUnknown* object, const IID& iid) {
    constexpr IID unrelated{0x1b2c3d4e, 0x5f60, 0x4a7b, {0x8c, 0x9d, 0xae, 0xbf, 0xc0, 0xd1, 0xe2, 0xf3}};
    void* own = nullptr;
    void* unknown = nullptr;
    // Starts non-null so an object that refuses but leaves the out pointer untouched fails the
    // requirement that a refusal nulls it.
    void* other = reinterpret_cast<void*>(1);
    const bool own_ok = SUCCEEDED(object->QueryInterface(iid, &own)) && own == object;
    const bool unknown_ok = SUCCEEDED(object->QueryInterface(IID_IUnknown, &unknown)) && unknown != nullptr;
    const bool other_refused = object->QueryInterface(unrelated, &other) == E_NOINTERFACE && other == nullptr;
    if (own != nullptr) {
        static_cast<IUnknown*>(own)->Release();
    }
    if (unknown != nullptr) {
        static_cast<IUnknown*>(unknown)->Release();
    }
    log_line("qi " + name + ": " + (own_ok && unknown_ok && other_refused ? "ok" : "wrong"));
}

// The settings setters only log each value as 0 or 1; nothing is stored.
HRESULT FakeSettings::put_IsStatusBarEnabled(BOOL enabled) {
    log_line("setting IsStatusBarEnabled=" + flag(enabled));
    return S_OK;
}
HRESULT FakeSettings::put_AreDevToolsEnabled(BOOL enabled) {
    log_line("setting AreDevToolsEnabled=" + flag(enabled));
    return S_OK;
}
HRESULT FakeSettings::put_AreDefaultContextMenusEnabled(BOOL enabled) {
    log_line("setting AreDefaultContextMenusEnabled=" + flag(enabled));
    return S_OK;
}
HRESULT FakeSettings::put_IsZoomControlEnabled(BOOL enabled) {
    log_line("setting IsZoomControlEnabled=" + flag(enabled));
    return S_OK;
}
HRESULT FakeSettings::put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) {
    log_line("setting AreBrowserAcceleratorKeysEnabled=" + flag(enabled));
    return S_OK;
}

FakeResponse::FakeResponse(IStream* content, int status, std::wstring reason, std::wstring headers)
    : content_(com_ptr<IStream>::share(content)), status_(status), reason_(std::move(reason)),
      headers_(std::move(headers)) {}

// Seeking to the start first lets describe and a test each read the whole stream. Reading
// continues in 4096-byte chunks until a read fails or returns nothing.
std::string FakeResponse::content() const {
    std::string bytes;
    if (!content_) {
        return bytes;
    }
    content_->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(content_->Read(buffer, sizeof buffer, &got)) && got > 0) {
        bytes.append(buffer, got);
    }
    return bytes;
}

// The headers "A: 1\r\nB: 2" become "A: 1|B: 2", because each carriage return is dropped.
std::string FakeResponse::describe() const {
    // One line per event: header lines are joined with '|'.
    std::string headers;
    for (const char c : narrow(headers_.c_str())) {
        if (c == '\n') {
            headers += '|';
        } else if (c != '\r') {
            headers += c;
        }
    }
    return "status=" + std::to_string(status_) + " reason=" + narrow(reason_.c_str()) +
           " headers=" + headers + " content=" + (!content_ ? "none" : std::to_string(content().size()));
}

HRESULT FakeEnvironment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    wchar_t title[256] = {};
    // A title longer than the buffer is cut to 255 characters.
    GetWindowTextW(parent, title, 256);
    // Asked here, in the host's own process: Wine answers WM_GETICON only there.
    const bool icons = SendMessageW(parent, WM_GETICON, ICON_BIG, 0) != 0 &&
                       SendMessageW(parent, WM_GETICON, ICON_SMALL, 0) != 0;
    log_line("create controller: parent title=" + narrow(title) +
             " visible=" + flag(IsWindowVisible(parent)) + " icons=" + flag(icons));
    check_host_object("controller completion", handler,
                      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::iid);
    // The shared_ptr keeps the handler's reference alive until the posted task runs, after this
    // call has returned to the host.
    auto held = std::make_shared<HostRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>>();
    held->hold(handler, "controller completion");
    post_task([held, parent] {
        if (scenario_name() == "fail-controller") {
            held->get()->Invoke(E_ACCESSDENIED, nullptr);
        } else {
            // The creation reference is dropped after Invoke, so the controller lives on only
            // through the references the host took.
            auto* controller = new FakeController(parent);
            held->get()->Invoke(S_OK, controller);
            controller->Release();
        }
        held->release();
    });
    return S_OK;
}

// Null reason or headers become empty strings. The new object's creation reference goes to the
// caller.
HRESULT FakeEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                   LPCWSTR headers,
                                                   ICoreWebView2WebResourceResponse** response) {
    *response = new FakeResponse(content, status, reason != nullptr ? reason : L"",
                                 headers != nullptr ? headers : L"");
    return S_OK;
}

HRESULT FakeWebView::get_Settings(ICoreWebView2Settings** settings) {
    *settings = new FakeSettings();
    return S_OK;
}

HRESULT FakeWebView::Navigate(LPCWSTR uri) {
    log_line("navigate " + narrow(uri));
    // What follows a navigation, such as raising events, is left to the scenario's on_navigate.
    on_navigate();
    return S_OK;
}

HRESULT FakeWebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                            EventToken* token) {
    return subscribe(navigation_, handler, token, "NavigationStarting", 11);
}
HRESULT FakeWebView::remove_NavigationStarting(EventToken token) {
    return unsubscribe(navigation_, token, 11);
}

HRESULT FakeWebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                            EventToken* token) {
    return subscribe(messages_, handler, token, "WebMessageReceived", 12);
}
HRESULT FakeWebView::remove_WebMessageReceived(EventToken token) {
    return unsubscribe(messages_, token, 12);
}

HRESULT FakeWebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                            EventToken* token) {
    return subscribe(new_windows_, handler, token, "NewWindowRequested", 13);
}
HRESULT FakeWebView::remove_NewWindowRequested(EventToken token) {
    return unsubscribe(new_windows_, token, 13);
}

HRESULT FakeWebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                              EventToken* token) {
    return subscribe(resources_, handler, token, "WebResourceRequested", 14);
}
HRESULT FakeWebView::remove_WebResourceRequested(EventToken token) {
    return unsubscribe(resources_, token, 14);
}

HRESULT FakeWebView::AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) {
    // The context is logged as its integer value.
    log_line("filter " + narrow(uri) + " context=" + std::to_string(static_cast<int>(context)));
    return S_OK;
}

HRESULT FakeWebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token) {
    return subscribe(failures_, handler, token, "ProcessFailed", 15);
}
HRESULT FakeWebView::remove_ProcessFailed(EventToken token) {
    return unsubscribe(failures_, token, 15);
}

HRESULT FakeWebView::Reload() {
    log_line("reload");
    if (scenario_name() == "render-crash-dead") {
        // The page's crash was the browser's: nothing can be reloaded any more.
        end_browser_process_later();
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    // In every other scenario, the scenario's on_reload decides what a reload raises.
    on_reload();
    return S_OK;
}

HRESULT FakeWebView::get_BrowserProcessId(UINT32* value) {
    *value = browser_process_id();
    return S_OK;
}

void FakeWebView::raise_process_failed(ProcessFailedKind kind) {
    // The host drops its references to this view when the browser went away.
    const com_ptr<FakeWebView> keep = com_ptr<FakeWebView>::share(this);
    // The args are released only after the log line, so a handler that keeps them still sees a
    // live object.
    auto* args = new ProcessFailedArgs(kind);
    log_line("process failed kind=" + std::to_string(static_cast<int>(kind)));
    if (failures_) {
        // Held for the call, as a runtime does: the host unsubscribes while handling it.
        ICoreWebView2ProcessFailedEventHandler* handler = failures_.get();
        handler->AddRef();
        handler->Invoke(this, args);
        handler->Release();
    }
    log_line("process failed handled");
    args->Release();
    // Only a browser exit ends the fake browser process, and only after the handler has run; a
    // page failure leaves it running.
    if (kind == ProcessFailedKind::browser_process_exited) {
        end_browser_process_later();
    }
}

HRESULT FakeWebView::PostWebMessageAsJson(LPCWSTR message) {
    note_post(message);
    // Logs whether the host posted from the thread entry.cpp recorded as the UI thread.
    log_line(std::string("post ") + (GetCurrentThreadId() == ui_thread() ? "ui " : "other-thread ") +
             narrow(message));
    return S_OK;
}

void FakeWebView::raise_navigation(const std::wstring& uri) {
    auto* args = new NavigationArgs(uri);
    if (navigation_) {
        navigation_.get()->Invoke(this, args);
    }
    // Logs the handler's decision, for example cancel=1 when it called put_Cancel(TRUE), or
    // cancel=0 when no handler is subscribed.
    log_line("navigation " + narrow(uri.c_str()) + " cancel=" + flag(args->cancel_));
    args->Release();
}

FakeResponse* FakeWebView::raise_resource_request(const std::wstring& uri) {
    auto* args = new ResourceArgs(uri);
    if (resources_) {
        resources_.get()->Invoke(this, args);
    }
    // Only the environment makes responses, so a response put here is one of ours.
    auto* response = static_cast<FakeResponse*>(args->response_.get());
    if (response != nullptr) {
        // AddRef before the args are released and drop their reference, so the caller owns one
        // reference and must release it.
        response->AddRef();
    }
    args->Release();
    return response;
}

void FakeWebView::raise_new_window() {
    auto* args = new NewWindowArgs();
    if (new_windows_) {
        new_windows_.get()->Invoke(this, args);
    }
    // handled=0 when no handler is subscribed or the handler left it unset.
    log_line("new window handled=" + flag(args->handled_));
    args->Release();
}

// Messages are passed to the handler without logging; only PostWebMessageAsJson logs traffic.
void FakeWebView::raise_message(const std::wstring& source, const std::wstring& json) {
    auto* args = new MessageArgs(source, json);
    if (messages_) {
        messages_.get()->Invoke(this, args);
    }
    args->Release();
}

// Each held slot's release logs the count the host left; empty slots log nothing.
void FakeWebView::drop_handlers() {
    navigation_.release();
    messages_.release();
    new_windows_.release();
    resources_.release();
    failures_.release();
}

// attach adopts the new view's creation reference, so the controller holds the view's only
// reference of its own. Registering as current controller lets the scenario reach the view; the
// destructor clears it.
FakeController::FakeController(HWND parent) : view_(com_ptr<FakeWebView>::attach(new FakeWebView(parent))) {
    set_current_controller(this);
}

FakeController::~FakeController() {
    set_current_controller(nullptr);
}

HRESULT FakeController::put_Bounds(RECT bounds) {
    bounds_ = bounds;
    RECT client{};
    GetClientRect(view_->parent(), &client);
    // Logs the bounds beside the parent's client size so a test can check that the view fills the
    // client area.
    log_line("bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
             std::to_string(bounds.right) + " " + std::to_string(bounds.bottom) + " of client " +
             std::to_string(client.right) + "x" + std::to_string(client.bottom));
    return S_OK;
}

HRESULT FakeController::MoveFocus(MoveFocusReason reason) {
    log_line("focus reason=" + std::to_string(static_cast<int>(reason)));
    return S_OK;
}

HRESULT FakeController::NotifyParentWindowPositionChanged() {
    return S_OK;
}

// Repeated calls log "close again"; dropping handlers again does nothing, since the first Close
// emptied every slot.
HRESULT FakeController::Close() {
    log_line(closed_ ? "close again" : "close");
    closed_ = true;
    view_->drop_handlers();
    return S_OK;
}

HRESULT FakeController::put_DefaultBackgroundColor(WebViewColor color) {
    log_line("default background argb " + std::to_string(color.alpha) + " " + std::to_string(color.red) +
             " " + std::to_string(color.green) + " " + std::to_string(color.blue));
    return S_OK;
}

HRESULT FakeController::get_CoreWebView2(ICoreWebView2** view) {
    // AddRef first, since the caller must release the returned view.
    view_->AddRef();
    *view = view_.get();
    return S_OK;
}

} // namespace fake_webview
