/*
 * Reads the current user's app theme from the Personalize key, judged by system_prefers_dark, and
 * the kernel's build number through RtlGetVersion found at run time; each failure ends as the
 * light theme or build 0.
 */
#include "shell/system_theme.h"

#include <windows.h>

#include "platform/registry.h"
#include "shell/theme_rules.h"

namespace pimbel::shell {

bool read_system_dark() {
    const platform::unique_hkey key = platform::open_key(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
    if (!key) {
        return false;
    }
    return system_prefers_dark(platform::query_value(key.get(), L"AppsUseLightTheme"));
}

std::uint32_t windows_build() {
    // GetVersionExW answers what the manifest claims to support; the kernel's own call does not.
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto get =
        ntdll != nullptr
            ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // A nonzero status from RtlGetVersion leaves info unfilled, so that case reports 0 as well.
    if (get == nullptr || get(&info) != 0) {
        return 0;
    }
    return info.dwBuildNumber;
}

} // namespace pimbel::shell
