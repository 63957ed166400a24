#include "shell/webview_data_folder.h"

#include <windows.h>

#include <shlobj.h>

#include "platform/com.h"
#include "platform/environment.h"
#include "platform/system_error.h"
#include "platform/wide.h"

namespace pimbel::shell {

namespace {

std::optional<std::wstring> local_app_data() {
    if (const std::optional<std::string> value = platform::get_environment_variable("LOCALAPPDATA");
        value && !value->empty()) {
        return platform::to_wide(*value);
    }
    platform::cotaskmem_string known;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, known.put())) && known) {
        return std::wstring(known.get());
    }
    return std::nullopt;
}

} // namespace

platform::Result<std::wstring, std::string> prepare_webview_data_folder(bool elevated) {
    const std::optional<std::wstring> base = local_app_data();
    if (!base) {
        return platform::Failure{"无法确定本地应用数据文件夹"};
    }
    std::wstring path = *base;
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path += elevated ? L"PimbelUninstaller\\WebView2-elevated" : L"PimbelUninstaller\\WebView2";
    const int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS) {
        return platform::Failure{"无法创建网页视图数据文件夹（" + platform::from_wide(path) + "）：" +
                                 platform::system_error_text(static_cast<std::uint32_t>(result))};
    }
    return path;
}

} // namespace pimbel::shell
