// The runtime's browser library, loaded into the process, and its environment-creation entry.
// Loading answers the reason (a Chinese sentence part) when the library or the entry is missing.
#pragma once

#include <windows.h>

#include <string>

#include "platform/result.h"
#include "shell/runtime_choice.h"
#include "shell/webview2_api.h"

namespace pimbel::shell {

class RuntimeLibrary {
public:
    // The library stays loaded for the rest of the process: the runtime's own threads run its
    // code until the process ends.
    static platform::Result<RuntimeLibrary, std::string> load(const std::string& library_path,
                                                              RuntimeKind kind);

    // Starts creating an environment; the handler is called later on this thread's message loop.
    HRESULT create_environment(const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

private:
    // The library's undocumented export that the system's own loader calls. Its parameters, in
    // order: whether to look for a browser process already running for the same user data folder
    // (the loader passes true), the kind of runtime (0 for an installed Evergreen runtime, 1 for a
    // fixed-version copy shipped with an application), the user data folder, the options object
    // (passed as IUnknown: the runtime queries the option interfaces it knows) and the completion
    // handler.
    using CreateEnvironmentEntry = HRESULT(STDMETHODCALLTYPE*)(
        BOOL check_running_instance, int runtime_kind, LPCWSTR user_data_folder, IUnknown* options,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

    RuntimeLibrary(CreateEnvironmentEntry entry, RuntimeKind kind) : entry_(entry), kind_(kind) {}

    CreateEnvironmentEntry entry_;
    RuntimeKind kind_;
};

} // namespace pimbel::shell
