// EmbeddedBrowserWebView.dll of the fake runtime: the creation entry the host calls.
#include <windows.h>

#include <objbase.h>

#include <memory>
#include <string>

#include "fake_objects.h"
#include "platform/com.h"
#include "scenario.h"

using namespace fake_webview;

namespace {

void log_options(IUnknown* object) {
    check_host_object("options", object, ICoreWebView2EnvironmentOptions::iid);
    const auto options =
        pimbel::platform::com_ptr<IUnknown>::share(object).query<ICoreWebView2EnvironmentOptions>();
    if (!options) {
        log_line("options: no interface");
        return;
    }
    pimbel::platform::cotaskmem_string version, arguments, language;
    BOOL single_sign_on = TRUE;
    options->get_TargetCompatibleBrowserVersion(version.put());
    options->get_AdditionalBrowserArguments(arguments.put());
    options->get_Language(language.put());
    options->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on);
    log_line("options: version=" + narrow(version.get()) + " arguments=" + narrow(arguments.get()) +
             " language=" + narrow(language.get()) + " sso=" + std::to_string(single_sign_on));
}

// The final path of a folder, lower-cased, or empty when it cannot be opened.
std::wstring final_folder(LPCWSTR path) {
    HANDLE folder = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::wstring final_path(32768, L'\0');
    final_path.resize(
        GetFinalPathNameByHandleW(folder, final_path.data(), static_cast<DWORD>(final_path.size()), 0));
    CloseHandle(folder);
    CharLowerBuffW(final_path.data(), static_cast<DWORD>(final_path.size()));
    return final_path;
}

// Whether the account named by PIMBEL_FAKE_WEBVIEW_ACCOUNT (a SID), whose local application data
// folder is PIMBEL_FAKE_WEBVIEW_ACCOUNT_HOME, could write the data folder: a real runtime's browser
// processes run as the desktop's owner, who may not be the account that runs the host. Windows gives
// an account full access below its own profile and none in another account's; Wine keeps no access
// lists on files, so that rule stands for the access check here.
void log_account_rights(LPCWSTR folder) {
    const std::string account = setting(L"PIMBEL_FAKE_WEBVIEW_ACCOUNT");
    if (account.empty()) {
        return;
    }
    const std::wstring home = final_folder(widen(setting(L"PIMBEL_FAKE_WEBVIEW_ACCOUNT_HOME")).c_str());
    const std::wstring data = final_folder(folder);
    const bool writable =
        !home.empty() && data.size() > home.size() && data.starts_with(home) && data[home.size()] == L'\\';
    log_line("data folder writable by " + account + "=" + (writable ? "1" : "0"));
}

} // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL check_running_instance, int runtime_kind, LPCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    set_ui_thread(GetCurrentThreadId());
    APTTYPE apartment{};
    APTTYPEQUALIFIER qualifier{};
    const bool sta = SUCCEEDED(CoGetApartmentType(&apartment, &qualifier)) &&
                     (apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA);
    const DWORD attributes = GetFileAttributesW(user_data_folder);
    log_line(
        "create environment: check=" + std::to_string(check_running_instance) +
        " kind=" + std::to_string(runtime_kind) + " user-data=" + narrow(user_data_folder) + " exists=" +
        std::to_string(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) +
        " sta=" + std::to_string(sta));
    log_options(options);
    log_account_rights(user_data_folder);
    check_host_object("environment completion", handler,
                      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::iid);
    log_line("environment library " + module_path());
    if (scenario_name() == "fail-entry") {
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    }
    if (uninstalled()) {
        // What a runtime answers once an update has removed its version folder.
        return HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED);
    }
    start_browser_process();
    auto held = std::make_shared<HostRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>>();
    held->hold(handler, "environment completion");
    auto held_options = std::make_shared<HostRef<IUnknown>>();
    held_options->hold(options, "options (creation)");
    const int creation = next_environment_creation();
    post_task([held, held_options, creation] {
        if (scenario_name() == "fail-environment" ||
            (scenario_name() == "fail-environment-once" && creation == 1)) {
            held->get()->Invoke(E_ACCESSDENIED, nullptr);
        } else {
            auto* environment = new FakeEnvironment(held_options->get());
            held->get()->Invoke(S_OK, environment);
            environment->Release();
        }
        held_options->release();
        held->release();
    });
    return S_OK;
}

// For tests that host the view in their own process: the fake clock the scenarios advance, and a
// fresh start between cases.
extern "C" __declspec(dllexport) ULONGLONG FakeClockMilliseconds() {
    return clock_ms();
}
extern "C" __declspec(dllexport) void FakeResetScenario() {
    end_browser_process();
    reset_scenario();
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) {
        end_browser_process();
        log_line("detach live=" + std::to_string(live_objects.load()));
    }
    return TRUE;
}
