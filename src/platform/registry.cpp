#include "platform/registry.h"

#include "platform/environment.h"

namespace pimbel::platform {

unique_hkey open_key(HKEY root, const std::wstring& path, REGSAM access) {
    unique_hkey key;
    if (path.find(L'\0') != std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return key;
    }
    if (RegOpenKeyExW(root, path.c_str(), 0, access, key.put()) != ERROR_SUCCESS) {
        key.reset();
    }
    return key;
}

std::optional<core::RegistryValue> query_value(HKEY key, const wchar_t* name) {
    core::RegistryValue value;
    value.data.resize(2048);
    while (true) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(value.data.size());
        const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, value.data.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.type = type;
            value.data.resize(size);
            return value;
        }
        if (status != ERROR_MORE_DATA) {
            return std::nullopt;
        }
        // The size answered may already be stale when the value changes between calls.
        value.data.resize(std::max<std::size_t>(size, value.data.size() * 2));
    }
}

std::optional<std::string> read_string_value(HKEY key, const wchar_t* name) {
    const auto value = query_value(key, name);
    if (!value) {
        return std::nullopt;
    }
    return core::decode_string_value(*value, environment_lookup());
}

std::uint32_t read_dword_value(HKEY key, const wchar_t* name) {
    const auto value = query_value(key, name);
    return value ? core::decode_dword_value(*value) : 0;
}

std::vector<std::wstring> enum_subkey_names(HKEY key) {
    std::vector<std::wstring> names;
    DWORD max_length = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &max_length, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        max_length = 255;
    }
    std::wstring buffer(static_cast<std::size_t>(max_length) + 1, L'\0');
    for (DWORD index = 0;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const LSTATUS status =
            RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS) {
            names.emplace_back(buffer.data(), length);
        } else if (status == ERROR_MORE_DATA) {
            // A longer name appeared after the size query: grow and read the same index again.
            buffer.resize(buffer.size() * 2);
            continue;
        } else if (status == ERROR_NO_MORE_ITEMS || status == ERROR_KEY_DELETED ||
                   status == ERROR_INVALID_HANDLE) {
            break;
        }
        ++index;
    }
    return names;
}

} // namespace pimbel::platform
