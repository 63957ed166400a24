// The WebView2 COM interfaces this program calls or implements, declared from the platform's
// published ABI. Nothing here has code of its own; failures are the HRESULTs the methods return.
//
// Every interface lists its slots in the published order, up to the last slot we call, because the
// runtime's objects are reached through their vtables. A slot we never call keeps its published
// name but takes no parameters: only its position matters, and calling it is never done. Interfaces
// we implement ourselves (the options object and the handlers) are complete.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <unknwn.h>

#include <cstdint>

namespace pimbel::shell {

// The runtime's EventRegistrationToken: handed out by add_*, given back to remove_*.
struct EventToken {
    // Opaque to us: kept as received from add_* and handed back unchanged to the matching
    // remove_*.
    std::int64_t value;
};

// COREWEBVIEW2_WEB_RESOURCE_CONTEXT; we only ever filter on every kind of resource.
enum class WebResourceContext : std::int32_t { all = 0 };

// COREWEBVIEW2_MOVE_FOCUS_REASON
enum class MoveFocusReason : std::int32_t { programmatic = 0, next = 1, previous = 2 };

// COREWEBVIEW2_PROCESS_FAILED_KIND; newer runtimes may report values not listed here.
enum class ProcessFailedKind : std::int32_t {
    // The explicit values follow the runtime's numbering; renumbering or reordering them would
    // misread every report.
    browser_process_exited = 0,
    render_process_exited = 1,
    render_process_unresponsive = 2,
    frame_render_process_exited = 3,
    utility_process_exited = 4,
    sandbox_helper_process_exited = 5,
    gpu_process_exited = 6,
    ppapi_plugin_process_exited = 7,
    ppapi_broker_process_exited = 8,
    unknown_process_exited = 9,
};

// Declared ahead because handler and method signatures name these before their bodies appear.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;

// The placeholder of a slot we never call (see the note at the top).
#define PIMBEL_WV2_UNCALLED(name)                                                                            \
    virtual HRESULT STDMETHODCALLTYPE name() {                                                               \
        return E_NOTIMPL;                                                                                    \
    }

// Implemented by us and handed to the environment's creation, which tells through Invoke how
// creating the environment ended.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    // Each interface's iid is the identifier QueryInterface compares, so it must match the
    // runtime's exactly.
    static constexpr IID iid{0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
    // Check error_code before using environment; by COM rule the handler must AddRef it to keep it
    // past the call.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, ICoreWebView2Environment* environment) = 0;
};

// Our handler for CreateCoreWebView2Controller; Invoke is its only slot after IUnknown's three.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    static constexpr IID iid{0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
    // As with the environment, the controller is usable only when error_code succeeds and must be
    // AddRef'd to outlive the call.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, ICoreWebView2Controller* controller) = 0;
};

// Called for each request that matches a filter added with AddWebResourceRequestedFilter.
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    static constexpr IID iid{0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
    // sender is the view that made the request; args carries the request and takes the response.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// Called when the page posts a message to the host.
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    static constexpr IID iid{0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// Called before each top-level navigation; its args can cancel it.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    static constexpr IID iid{0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// Called when the page asks for a new window, as a link with a target or window.open does.
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    static constexpr IID iid{0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// Called when one of the runtime's processes fails; the args tell which kind.
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    static constexpr IID iid{0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// Implemented by us and read by the runtime while it creates the environment: complete.
struct ICoreWebView2EnvironmentOptions : IUnknown {
    // The runtime calls these on our object, so every slot must exist and keep the published
    // order.
    static constexpr IID iid{0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
    // Out strings follow the COM rule: allocated with CoTaskMemAlloc on our side and freed by the
    // runtime.
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// Only the first two slots are listed; nothing here derives from the environment, so nothing
// depends on the slots after them.
struct ICoreWebView2Environment : IUnknown {
    static constexpr IID iid{0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
    // Asynchronous: it returns at once and reports the controller later through the handler's
    // Invoke.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent_window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // `headers` are response header lines ("Name: value") separated by CR LF.
    virtual HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) = 0;
};

// The controller sizes, focuses and closes the view inside parent_window; get_CoreWebView2 reaches
// the view itself.
struct ICoreWebView2Controller : IUnknown {
    static constexpr IID iid{0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
    // Each placeholder is still a virtual function, so it takes exactly one vtable slot and keeps
    // every later slot at its published position.
    PIMBEL_WV2_UNCALLED(get_IsVisible)
    PIMBEL_WV2_UNCALLED(put_IsVisible)
    PIMBEL_WV2_UNCALLED(get_Bounds)
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    PIMBEL_WV2_UNCALLED(get_ZoomFactor)
    PIMBEL_WV2_UNCALLED(put_ZoomFactor)
    PIMBEL_WV2_UNCALLED(add_ZoomFactorChanged)
    PIMBEL_WV2_UNCALLED(remove_ZoomFactorChanged)
    PIMBEL_WV2_UNCALLED(SetBoundsAndZoomFactor)
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;
    // After MoveFocus come ten placeholders, then NotifyParentWindowPositionChanged, which tells
    // the view its parent window moved.
    PIMBEL_WV2_UNCALLED(add_MoveFocusRequested)
    PIMBEL_WV2_UNCALLED(remove_MoveFocusRequested)
    PIMBEL_WV2_UNCALLED(add_GotFocus)
    PIMBEL_WV2_UNCALLED(remove_GotFocus)
    PIMBEL_WV2_UNCALLED(add_LostFocus)
    PIMBEL_WV2_UNCALLED(remove_LostFocus)
    PIMBEL_WV2_UNCALLED(add_AcceleratorKeyPressed)
    PIMBEL_WV2_UNCALLED(remove_AcceleratorKeyPressed)
    PIMBEL_WV2_UNCALLED(get_ParentWindow)
    PIMBEL_WV2_UNCALLED(put_ParentWindow)
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Close and get_CoreWebView2 are the base's last slots, so ICoreWebView2Controller2 adds its
    // own directly after them.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // The returned view comes AddRef'd, by COM rule, and the caller releases it.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) = 0;
};

// COREWEBVIEW2_COLOR, passed by value.
struct WebViewColor {
    // Field order alpha, red, green, blue matches COREWEBVIEW2_COLOR; the struct goes by value, so
    // its layout is the contract.
    BYTE alpha;
    BYTE red;
    BYTE green;
    BYTE blue;
};

// What the view shows before and behind the page; runtimes before it leave the view white.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    // Reached from a controller by QueryInterface with this iid, which fails on runtimes that lack
    // it.
    static constexpr IID iid{0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
    // These slots follow the whole base interface, which is why the base is listed to its end.
    PIMBEL_WV2_UNCALLED(get_DefaultBackgroundColor)
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(WebViewColor color) = 0;
};

// The view itself, reached through the controller's get_CoreWebView2.
struct ICoreWebView2 : IUnknown {
    static constexpr IID iid{0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
    // The settings object comes AddRef'd and is released by the caller.
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    PIMBEL_WV2_UNCALLED(get_Source)
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    PIMBEL_WV2_UNCALLED(NavigateToString)
    virtual HRESULT STDMETHODCALLTYPE
    add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) = 0;
    // Each add_* fills a token; the same token given to the matching remove_* detaches that
    // handler.
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;
    // Sixteen placeholders run from add_ContentLoading to remove_PermissionRequested before
    // add_ProcessFailed.
    PIMBEL_WV2_UNCALLED(add_ContentLoading)
    PIMBEL_WV2_UNCALLED(remove_ContentLoading)
    PIMBEL_WV2_UNCALLED(add_SourceChanged)
    PIMBEL_WV2_UNCALLED(remove_SourceChanged)
    PIMBEL_WV2_UNCALLED(add_HistoryChanged)
    PIMBEL_WV2_UNCALLED(remove_HistoryChanged)
    PIMBEL_WV2_UNCALLED(add_NavigationCompleted)
    PIMBEL_WV2_UNCALLED(remove_NavigationCompleted)
    PIMBEL_WV2_UNCALLED(add_FrameNavigationStarting)
    PIMBEL_WV2_UNCALLED(remove_FrameNavigationStarting)
    PIMBEL_WV2_UNCALLED(add_FrameNavigationCompleted)
    PIMBEL_WV2_UNCALLED(remove_FrameNavigationCompleted)
    PIMBEL_WV2_UNCALLED(add_ScriptDialogOpening)
    PIMBEL_WV2_UNCALLED(remove_ScriptDialogOpening)
    PIMBEL_WV2_UNCALLED(add_PermissionRequested)
    PIMBEL_WV2_UNCALLED(remove_PermissionRequested)
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                        EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;
    // The placeholders from here to Reload keep it at its published slot; none of them is called.
    PIMBEL_WV2_UNCALLED(AddScriptToExecuteOnDocumentCreated)
    PIMBEL_WV2_UNCALLED(RemoveScriptToExecuteOnDocumentCreated)
    PIMBEL_WV2_UNCALLED(ExecuteScript)
    PIMBEL_WV2_UNCALLED(CapturePreview)
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    // message_json must be JSON text; the page receives it already parsed.
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message_json) = 0;
    PIMBEL_WV2_UNCALLED(PostWebMessageAsString)
    virtual HRESULT STDMETHODCALLTYPE
    add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;
    PIMBEL_WV2_UNCALLED(CallDevToolsProtocolMethod)
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
    // Six placeholders separate get_BrowserProcessId from add_NewWindowRequested.
    PIMBEL_WV2_UNCALLED(get_CanGoBack)
    PIMBEL_WV2_UNCALLED(get_CanGoForward)
    PIMBEL_WV2_UNCALLED(GoBack)
    PIMBEL_WV2_UNCALLED(GoForward)
    PIMBEL_WV2_UNCALLED(GetDevToolsProtocolEventReceiver)
    PIMBEL_WV2_UNCALLED(Stop)
    virtual HRESULT STDMETHODCALLTYPE
    add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;
    // Nine placeholders lead to add_WebResourceRequested, which with its remove and
    // AddWebResourceRequestedFilter ends the list we need.
    PIMBEL_WV2_UNCALLED(add_DocumentTitleChanged)
    PIMBEL_WV2_UNCALLED(remove_DocumentTitleChanged)
    PIMBEL_WV2_UNCALLED(get_DocumentTitle)
    PIMBEL_WV2_UNCALLED(AddHostObjectToScript)
    PIMBEL_WV2_UNCALLED(RemoveHostObjectFromScript)
    PIMBEL_WV2_UNCALLED(OpenDevToolsWindow)
    PIMBEL_WV2_UNCALLED(add_ContainsFullScreenElementChanged)
    PIMBEL_WV2_UNCALLED(remove_ContainsFullScreenElementChanged)
    PIMBEL_WV2_UNCALLED(get_ContainsFullScreenElement)
    virtual HRESULT STDMETHODCALLTYPE
    add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) = 0;
    // uri may use * wildcards; requests matching no added filter never reach the handler.
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                                    WebResourceContext context) = 0;
};

// Reached through ICoreWebView2::get_Settings; its put_* slots take BOOL switches.
struct ICoreWebView2Settings : IUnknown {
    static constexpr IID iid{0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
    PIMBEL_WV2_UNCALLED(get_IsScriptEnabled)
    PIMBEL_WV2_UNCALLED(put_IsScriptEnabled)
    PIMBEL_WV2_UNCALLED(get_IsWebMessageEnabled)
    PIMBEL_WV2_UNCALLED(put_IsWebMessageEnabled)
    PIMBEL_WV2_UNCALLED(get_AreDefaultScriptDialogsEnabled)
    PIMBEL_WV2_UNCALLED(put_AreDefaultScriptDialogsEnabled)
    PIMBEL_WV2_UNCALLED(get_IsStatusBarEnabled)
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
    // Each put_* here sits right after its get_* placeholder, as the get and put pairs do
    // throughout.
    PIMBEL_WV2_UNCALLED(get_AreDevToolsEnabled)
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
    PIMBEL_WV2_UNCALLED(get_AreDefaultContextMenusEnabled)
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
    PIMBEL_WV2_UNCALLED(get_AreHostObjectsAllowed)
    PIMBEL_WV2_UNCALLED(put_AreHostObjectsAllowed)
    PIMBEL_WV2_UNCALLED(get_IsZoomControlEnabled)
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
    // These are the base's last slots; ICoreWebView2Settings2 continues right after them, so all
    // of them must stay.
    PIMBEL_WV2_UNCALLED(get_IsBuiltInErrorPageEnabled)
    PIMBEL_WV2_UNCALLED(put_IsBuiltInErrorPageEnabled)
};

// Reached from the settings object by QueryInterface with this iid; its slots sit after the
// base's.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
    static constexpr IID iid{0xee9a0f68, 0xf46c, 0x4e32, {0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a}};
    // Listed only as positions, so that the slot of ICoreWebView2Settings3 lands in the right
    // place.
    PIMBEL_WV2_UNCALLED(get_UserAgent)
    PIMBEL_WV2_UNCALLED(put_UserAgent)
};

// Also reached by QueryInterface; put_AreBrowserAcceleratorKeysEnabled is its only slot we call.
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
    static constexpr IID iid{0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
    PIMBEL_WV2_UNCALLED(get_AreBrowserAcceleratorKeysEnabled)
    virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;
};

// Made by the environment and handed back to the runtime; we call none of its methods.
struct ICoreWebView2WebResourceResponse : IUnknown {
    // No slots beyond IUnknown are needed: the object only travels from CreateWebResourceResponse
    // to put_Response.
    static constexpr IID iid{0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
};

// Handed out by the args' get_Request; only get_Uri, its first slot, is called.
struct ICoreWebView2WebResourceRequest : IUnknown {
    static constexpr IID iid{0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
    // The URI comes as a CoTaskMemAlloc string the caller frees with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
};

// Args of a resource request: read the request, then put a response to answer it in place of the
// network.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    static constexpr IID iid{0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
    // The request comes AddRef'd and is released by the caller.
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    // get_Response is never read; the placeholder only holds put_Response at its place.
    PIMBEL_WV2_UNCALLED(get_Response)
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
};

// Args of a message from the page: the sender's source URI and the message as JSON text.
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    static constexpr IID iid{0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    // Both out strings follow the same CoTaskMemAlloc rule as get_Uri.
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* message_json) = 0;
};

// Args of a starting navigation: its URI, and put_Cancel to stop it before it loads.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    static constexpr IID iid{0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    // put_Cancel sits five slots after get_Uri, and the four placeholders between them keep it
    // there.
    PIMBEL_WV2_UNCALLED(get_IsUserInitiated)
    PIMBEL_WV2_UNCALLED(get_IsRedirected)
    PIMBEL_WV2_UNCALLED(get_RequestHeaders)
    PIMBEL_WV2_UNCALLED(get_Cancel)
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

// Args of a new-window request; put_Handled with TRUE and no new window set means no window opens.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    static constexpr IID iid{0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
    // Three placeholders put put_Handled in the fourth slot after IUnknown's three.
    PIMBEL_WV2_UNCALLED(get_Uri)
    PIMBEL_WV2_UNCALLED(put_NewWindow)
    PIMBEL_WV2_UNCALLED(get_NewWindow)
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// Only the kind is read, so no later slots of these args are listed.
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    static constexpr IID iid{0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;
};

#undef PIMBEL_WV2_UNCALLED

} // namespace pimbel::shell
