/*
 * Turns the current user's start at logon on and off through a value under HKCU's Run key.
 * get_autostart only opens the key for reading and answers false whenever it cannot. set_autostart
 * creates the key if needed, then writes the quoted executable path or deletes the value, and
 * turns any registry failure into a CommandError with the system's text.
 */
#include <windows.h>

#include "core/command_error.h"
#include "platform/module_path.h"
#include "platform/registry.h"
#include "platform/system_error.h"
#include "system/commands.h"

namespace pimbel::system {

core::Json get_autostart() {
    const platform::unique_hkey key = platform::open_key(HKEY_CURRENT_USER, autostart_run_key, KEY_READ);
    if (!key) {
        return false;
    }
    const auto value = platform::query_value(key.get(), autostart_value_name);
    // Any of the three string types counts as enabled, so a value written by hand as REG_EXPAND_SZ
    // still reads as on; a value of another type reads as off.
    return value && (value->type == REG_SZ || value->type == REG_EXPAND_SZ || value->type == REG_MULTI_SZ);
}

core::Json set_autostart(bool enabled) {
    platform::unique_hkey key;
    // Creating instead of opening covers a profile whose Run key does not exist yet.
    const LSTATUS opened =
        RegCreateKeyExW(HKEY_CURRENT_USER, autostart_run_key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (opened != ERROR_SUCCESS) {
        throw core::CommandError("写入启动项失败：" + platform::system_error_text(opened));
    }
    if (enabled) {
        const auto path = platform::executable_path();
        if (!path) {
            throw core::CommandError("无法定位程序路径：" + platform::system_error_text(path.error()));
        }
        // The quotes keep a path with spaces from being split into a program and its arguments
        // when the value is run.
        const std::wstring data = L"\"" + *path + L"\"";
        // The stored size counts the terminating null.
        const LSTATUS written = RegSetValueExW(key.get(), autostart_value_name, 0, REG_SZ,
                                               reinterpret_cast<const BYTE*>(data.c_str()),
                                               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        if (written != ERROR_SUCCESS) {
            throw core::CommandError("写入启动项失败：" + platform::system_error_text(written));
        }
    } else {
        const LSTATUS deleted = RegDeleteValueW(key.get(), autostart_value_name);
        // A value that is already absent counts as success, so turning autostart off twice does
        // not fail.
        if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
            throw core::CommandError("删除启动项失败：" + platform::system_error_text(deleted));
        }
    }
    return nullptr;
}

} // namespace pimbel::system
