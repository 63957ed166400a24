/*
 * Loads the chosen runtime library and keeps its environment-creation entry. create_environment
 * can only be reached through a RuntimeLibrary that load returned, and the module is kept once its
 * entry is found.
 */
#include "shell/runtime_library.h"

#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::shell {

namespace {

constexpr char entry_name[] = "CreateWebViewEnvironmentWithOptionsInternal";

} // namespace

platform::Result<RuntimeLibrary, std::string> RuntimeLibrary::load(const std::string& library_path,
                                                                   RuntimeKind kind) {
    // The altered search path lets the library find the files it depends on beside itself.
    platform::unique_hmodule module(
        LoadLibraryExW(platform::to_wide(library_path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) {
        return platform::Failure{"无法加载 WebView2 运行时（" + library_path + "）：" +
                                 platform::last_error_text()};
    }
    // When the entry is missing, module still owns the library at the early return.
    FARPROC entry = GetProcAddress(module.get(), entry_name);
    if (entry == nullptr) {
        return platform::Failure{"WebView2 运行时缺少创建入口：" + platform::last_error_text()};
    }
    // Giving up ownership keeps the library loaded, so entry_ stays callable for every later
    // creation.
    module.release();
    // The cast through void* turns the generic FARPROC into the entry's exact signature.
    return RuntimeLibrary(reinterpret_cast<CreateEnvironmentEntry>(reinterpret_cast<void*>(entry)), kind);
}

HRESULT RuntimeLibrary::create_environment(
    const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
    // kind_ is passed as its enum value: 0 for Evergreen, 1 for fixed-version.
    return entry_(TRUE, static_cast<int>(kind_), user_data_folder.c_str(), options, handler);
}

} // namespace pimbel::shell
