// The four Uninstall locations of the registry, for tests that seed installed programs.
#pragma once

#include <windows.h>

#include <string>

namespace pimbel::testing {

inline const std::wstring uninstall_native = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline const std::wstring uninstall_wow =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct UninstallLocation {
    HKEY root;
    const std::wstring& path;
};

inline const UninstallLocation hklm64{HKEY_LOCAL_MACHINE, uninstall_native};
inline const UninstallLocation hklm32{HKEY_LOCAL_MACHINE, uninstall_wow};
inline const UninstallLocation hkcu{HKEY_CURRENT_USER, uninstall_native};
inline const UninstallLocation hkcu32{HKEY_CURRENT_USER, uninstall_wow};

// Deletes all four locations (only under Wine).
void clear_uninstall_keys();

} // namespace pimbel::testing
