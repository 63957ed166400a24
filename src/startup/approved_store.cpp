/*
 * Reads and writes StartupApproved records below approved_key_path in HKCU or HKLM.
 * ApprovedRecords opens its subkey once at construction and answers each entry lookup from that
 * handle. write_approved_record opens its own handle for a single write. It returns the registry
 * status on failure and nullopt on success.
 */
#include "startup/approved_store.h"

#include <windows.h>

#include "platform/registry.h"
#include "platform/wide.h"
#include "startup/startup_rules.h"

namespace pimbel::startup {

namespace {

// Any hive text other than the current-user one maps to HKEY_LOCAL_MACHINE.
HKEY hive_root(std::string_view hive) {
    return is_current_user(hive) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

std::wstring subkey_path(std::string_view subkey) {
    return platform::to_wide(std::string(approved_key_path) + "\\" + std::string(subkey));
}

} // namespace

ApprovedRecords::ApprovedRecords(std::string_view hive, std::string_view subkey)
    : key_(platform::open_key(hive_root(hive), subkey_path(subkey))) {}

// A subkey that could not be opened leaves every entry enabled, as does a value that cannot be
// read.
bool ApprovedRecords::enabled(const std::wstring& entry_name) const {
    if (!key_) {
        return true;
    }
    const auto record = platform::query_value(key_.get(), entry_name.c_str());
    return !record || !approved_disabled(record->data);
}

std::optional<std::uint32_t> write_approved_record(std::string_view hive, std::string_view subkey,
                                                   const std::string& entry_name,
                                                   const ApprovedRecord& record) {
    platform::unique_hkey key;
    // Setting one value is all this handle is for.
    const LSTATUS created =
        RegCreateKeyExW(hive_root(hive), subkey_path(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.put(), nullptr);
    // The key could not be opened or created, so nothing was written; the raw status goes back for
    // the caller to turn into text.
    if (created != ERROR_SUCCESS) {
        return static_cast<std::uint32_t>(created);
    }
    const LSTATUS written = RegSetValueExW(key.get(), platform::to_wide(entry_name).c_str(), 0, REG_BINARY,
                                           record.data(), static_cast<DWORD>(record.size()));
    if (written != ERROR_SUCCESS) {
        return static_cast<std::uint32_t>(written);
    }
    return std::nullopt;
}

} // namespace pimbel::startup
