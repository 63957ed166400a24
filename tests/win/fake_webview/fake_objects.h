// The fake runtime's COM objects, implementing the program's own interface declarations. Each
// records what the host asks of it; the objects the host hands in are held through HostRef, whose
// release records the count the host left behind (0 when the host kept no reference of its own).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_log.h"
#include "platform/com.h"
#include "shell/com_object.h"
#include "shell/webview2_api.h"

namespace fake_webview {

using namespace pimbel::shell;

// Fake objects alive now; the log notes each time the last one goes.
extern std::atomic<int> live_objects;

// Counted in live_objects while alive.
template <typename Interface, typename... AlsoAnswers>
class Counted : public ComObject<Counted<Interface, AlsoAnswers...>, Interface, AlsoAnswers...> {
public:
    Counted() { ++live_objects; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    virtual ~Counted() {
        if (--live_objects == 0) {
            log_line("all fake objects released");
        }
    }
};

// One reference to an object of the host's.
template <typename T> class HostRef {
public:
    HostRef() = default;
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;
    ~HostRef() { release(); }

    void hold(T* object, std::string name) {
        release();
        object_ = object;
        name_ = std::move(name);
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }
    void release() {
        if (object_ != nullptr) {
            const ULONG left = std::exchange(object_, nullptr)->Release();
            log_line("released " + name_ + ": " + std::to_string(left));
        }
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
    std::string name_;
};

// Logs whether one of the host's objects answers QueryInterface as COM requires: its own IID and
// IUnknown with the same object, anything else refused with a null pointer.
void check_host_object(const std::string& name, IUnknown* object, const IID& iid);

LPWSTR task_string(const std::wstring& text);

class FakeSettings final
    : public Counted<ICoreWebView2Settings3, ICoreWebView2Settings2, ICoreWebView2Settings> {
public:
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) override;
};

class FakeResponse final : public Counted<ICoreWebView2WebResourceResponse> {
public:
    FakeResponse(IStream* content, int status, std::wstring reason, std::wstring headers);
    std::string describe() const; // status, reason, headers and the content's size
    std::string content() const;

private:
    pimbel::platform::com_ptr<IStream> content_;
    int status_;
    std::wstring reason_;
    std::wstring headers_;
};

class FakeEnvironment final : public Counted<ICoreWebView2Environment> {
public:
    // Keeps the host's options object for its whole life, as a runtime may.
    explicit FakeEnvironment(IUnknown* options) { options_.hold(options, "options"); }

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                        LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** response) override;

private:
    HostRef<IUnknown> options_;
};

class FakeWebView final : public Counted<ICoreWebView2> {
public:
    explicit FakeWebView(HWND parent) : parent_(parent) {}

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                     EventToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message) override;
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override;
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                     EventToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override;
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                       EventToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) override;
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) override;
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) override;
    HRESULT STDMETHODCALLTYPE Reload() override;
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;

    // The events as the page and the browser would raise them.
    void raise_navigation(const std::wstring& uri);
    // Answers the response the host put (null when it put none).
    FakeResponse* raise_resource_request(const std::wstring& uri);
    void raise_new_window();
    void raise_message(const std::wstring& source, const std::wstring& json);
    // A browser or page process ended; the host may release this view while it handles that.
    void raise_process_failed(ProcessFailedKind kind);

    void drop_handlers(); // what Close does to subscriptions still open
    HWND parent() const { return parent_; }

private:
    HWND parent_;
    HostRef<ICoreWebView2NavigationStartingEventHandler> navigation_;
    HostRef<ICoreWebView2WebMessageReceivedEventHandler> messages_;
    HostRef<ICoreWebView2NewWindowRequestedEventHandler> new_windows_;
    HostRef<ICoreWebView2WebResourceRequestedEventHandler> resources_;
    HostRef<ICoreWebView2ProcessFailedEventHandler> failures_;
};

class FakeController final : public Counted<ICoreWebView2Controller2, ICoreWebView2Controller> {
public:
    explicit FakeController(HWND parent);
    ~FakeController() override;

    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override;
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(WebViewColor color) override;

    FakeWebView* view() const { return view_.get(); }
    RECT bounds() const { return bounds_; }

private:
    pimbel::platform::com_ptr<FakeWebView> view_;
    RECT bounds_{};
    bool closed_ = false;
};

} // namespace fake_webview
