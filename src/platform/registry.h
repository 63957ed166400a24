// Thin registry readers: open a key, query a value's raw type and bytes, read the texts and numbers
// the scans use. Every failure is "absent"; nothing here throws.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/registry_value.h"
#include "platform/unique_handle.h"

namespace pimbel::platform {

// KEY_READ without a view flag: 32-bit locations are reached through their WOW6432Node path.
// A path holding a NUL fails (ERROR_INVALID_NAME): the system would open the text before it.
unique_hkey open_key(HKEY root, const std::wstring& path, REGSAM access = KEY_READ);

// Starts with a 2048-byte buffer and grows it while the value does not fit.
std::optional<core::RegistryValue> query_value(HKEY key, const wchar_t* name);

std::optional<std::string> read_string_value(HKEY key, const wchar_t* name);
std::uint32_t read_dword_value(HKEY key, const wchar_t* name);

struct NamedValue {
    std::wstring name;
    core::RegistryValue value;
};

// Values with their data in enumeration order, the data buffer growing as needed. A value whose name
// is longer than max_name_length characters, or that cannot be read, is skipped.
std::vector<NamedValue> enum_values(HKEY key, std::size_t max_name_length);

// Subkey names in enumeration order, as stored (a name may hold a NUL); an index whose name cannot
// be read is skipped.
std::vector<std::wstring> enum_subkey_names(HKEY key);

// Value names only, in enumeration order; an index whose name cannot be read is skipped.
std::vector<std::wstring> enum_value_names(HKEY key);

} // namespace pimbel::platform
