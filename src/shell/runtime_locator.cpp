#include "shell/runtime_locator.h"

#include <windows.h>

#include <winver.h>

#include <vector>

#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/module_path.h"
#include "platform/registry.h"
#include "platform/wide.h"

namespace pimbel::shell {

namespace {

std::optional<std::string> read_registry_text(RegistryHive hive, const std::string& key,
                                              const std::string& value) {
    const platform::unique_hkey opened = platform::open_key(
        hive == RegistryHive::machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, platform::to_wide(key));
    if (!opened) {
        return std::nullopt;
    }
    return platform::read_string_value(opened.get(), platform::to_wide(value).c_str());
}

// The file version of a library's version resource ("120.0.2210.91").
std::optional<std::string> library_version(const std::string& path) {
    const std::wstring wide = platform::to_wide(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
}

} // namespace

std::optional<RuntimeChoice> find_installed_runtime() {
    RuntimeProbe probe{
        .read_text = read_registry_text,
        .folder_override = platform::get_environment_variable("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"),
        .exe_name = {},
        .exe_folder = {},
        .file_exists = platform::is_existing_file,
        .file_version = library_version,
    };
    const auto own_path = platform::executable_path();
    if (own_path) {
        const std::string own = platform::from_wide(*own_path);
        const std::size_t slash = own.find_last_of('\\');
        probe.exe_name = own.substr(slash + 1);
        probe.exe_folder = own.substr(0, slash == std::string::npos ? 0 : slash);
    }
    return discover_runtime(probe);
}

platform::Result<LoadedRuntime, std::string> load_installed_runtime() {
    const std::optional<RuntimeChoice> runtime = find_installed_runtime();
    if (!runtime) {
        return platform::Failure{std::string("未找到 WebView2 运行时，请先安装它")};
    }
    auto library = RuntimeLibrary::load(runtime->library_path, runtime->kind);
    if (!library) {
        return platform::Failure{library.error()};
    }
    return LoadedRuntime{*library, runtime->version};
}

} // namespace pimbel::shell
