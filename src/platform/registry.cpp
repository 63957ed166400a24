/*
 * Reads the registry through plain Win32 calls: opening a key by path, fetching one value's type
 * and bytes, decoding text and DWORD values, and walking a key's values, subkey names or value
 * names by index. Each walk steps from index 0 and stops only when no item is left, the key is
 * deleted or the handle is bad; most other failures pass over that index, so one unreadable entry
 * never ends a walk.
 */
#include "platform/registry.h"

#include "platform/environment.h"
#include "platform/sized_buffer.h"

namespace pimbel::platform {

namespace {

// The size of the first read of a value; most values fit, longer ones are read again.
constexpr std::size_t first_value_read_bytes = 2048;

// A subkey name's size when the key cannot say its longest: the registry's limit.
constexpr std::size_t longest_key_name_units = 255;
// A value name's size when the key cannot say its longest: the registry's limit.
constexpr std::size_t longest_value_name_units = 16383;

} // namespace

unique_hkey open_key(HKEY root, const std::wstring& path, REGSAM access) {
    unique_hkey key;
    if (path.find(L'\0') != std::wstring::npos) {
        // The empty handle goes back with this code as the thread's last error.
        SetLastError(ERROR_INVALID_NAME);
        return key;
    }
    if (RegOpenKeyExW(root, path.c_str(), 0, access, key.put()) != ERROR_SUCCESS) {
        // Any failure answers an empty handle, whatever the failed call left behind.
        key.reset();
    }
    return key;
}

std::optional<core::RegistryValue> query_value(HKEY key, const wchar_t* name) {
    core::RegistryValue value;
    auto data =
        read_sized<std::vector<std::uint8_t>>(first_value_read_bytes, [&](std::vector<std::uint8_t>& buffer) {
            DWORD type = 0;
            DWORD size = static_cast<DWORD>(buffer.size());
            const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, buffer.data(), &size);
            // Set on every attempt, so the type kept is that of the last call, whose data is the
            // one returned.
            value.type = type;
            return status_answer(status, size);
        });
    if (!data) {
        return std::nullopt;
    }
    value.data = std::move(data).value();
    return value;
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
    // A missing or unreadable value reads as 0, which cannot be told apart from a stored 0.
    return value ? core::decode_dword_value(*value) : 0;
}

std::vector<NamedValue> enum_values(HKEY key, std::size_t max_name_length) {
    std::vector<NamedValue> values;
    // One unit more than the longest name, for the NUL the call writes.
    std::wstring name(max_name_length + 1, L'\0');
    std::vector<std::uint8_t> data(2048);
    for (DWORD index = 0;;) {
        // These sizes are in-out and shrink to what each call wrote, so they are reset before
        // every call, the retry after growing included.
        DWORD name_length = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status =
            RegEnumValueW(key, index, name.data(), &name_length, nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS) {
            // Only the first size bytes belong to this value; the rest of the buffer may still
            // hold an earlier value's bytes.
            values.push_back({std::wstring(name.data(), name_length),
                              {type, std::vector<std::uint8_t>(data.begin(), data.begin() + size)}});
        } else if (status == ERROR_MORE_DATA && size > data.size()) {
            // The data did not fit: grow and read the same index again.
            data.resize(std::max<std::size_t>(size, data.size() * 2));
            // Growth at least doubles: a 5000-byte value against 2048 bytes grows the buffer to
            // 5000, a 3000-byte one to 4096.
            continue;
        } else if (status == ERROR_NO_MORE_ITEMS || status == ERROR_KEY_DELETED ||
                   status == ERROR_INVALID_HANDLE) {
            break;
        }
        // Anything else, a name too long for the buffer among them, passes over this value.
        ++index;
    }
    return values;
}

std::vector<std::wstring> enum_subkey_names(HKEY key) {
    std::vector<std::wstring> names;
    DWORD max_length = 0;
    // The sixth argument answers the longest subkey name in characters, without its NUL.
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &max_length, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        max_length = longest_key_name_units;
    }
    std::wstring buffer;
    for (DWORD index = 0;; ++index) {
        // A name longer than the size query said (added since) grows the buffer and is read again.
        const auto length = fill_sized(buffer, std::size_t{max_length} + 1, [&](std::wstring& b) {
            DWORD size = static_cast<DWORD>(b.size());
            const LSTATUS status =
                RegEnumKeyExW(key, index, b.data(), &size, nullptr, nullptr, nullptr, nullptr);
            return status_answer(status, size);
        });
        if (length) {
            // The buffer is reused across indices and may be longer than this name, so only the
            // answered length is copied.
            names.emplace_back(buffer.data(), *length);
        } else if (length.error() == ERROR_NO_MORE_ITEMS || length.error() == ERROR_KEY_DELETED ||
                   length.error() == ERROR_INVALID_HANDLE) {
            break;
        }
    }
    return names;
}

std::vector<std::wstring> enum_value_names(HKEY key) {
    std::vector<std::wstring> names;
    DWORD max_length = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_length,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        max_length = longest_value_name_units;
    }
    std::wstring buffer;
    for (DWORD index = 0;; ++index) {
        const auto length = fill_sized(buffer, std::size_t{max_length} + 1, [&](std::wstring& b) {
            DWORD size = static_cast<DWORD>(b.size());
            const LSTATUS status =
                RegEnumValueW(key, index, b.data(), &size, nullptr, nullptr, nullptr, nullptr);
            return status_answer(status, size);
        });
        if (length) {
            names.emplace_back(buffer.data(), *length);
        } else if (length.error() == ERROR_NO_MORE_ITEMS || length.error() == ERROR_KEY_DELETED ||
                   length.error() == ERROR_INVALID_HANDLE) {
            break;
        }
    }
    return names;
}

} // namespace pimbel::platform
