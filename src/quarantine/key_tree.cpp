/*
 * Captures a registry key tree into a KeySnapshot and writes one back. Capture opens each subkey
 * with open_own_key and recurses through capture_into. Writing goes through write_key and
 * write_key_content, which call each other for every subkey level. Each key gets its values first,
 * then its subkeys, then its saved write time, since writing below a key changes that time. A key
 * recorded as a link gets only its own values, on both paths. With merge, existing values and keys
 * stay as they are and only missing ones are added; create_key_path builds a chain of keys one
 * level at a time and refuses a level that is a link.
 */
#include "quarantine/key_tree.h"

#include <string>

#include "platform/key_write_time.h"
#include "platform/registry.h"
#include "platform/registry_links.h"

namespace pimbel::quarantine {

namespace {

// The longest value name the registry allows.
constexpr std::size_t max_value_name = 16383;

// Widens each UTF-16 unit into one wchar_t, which is also 16 bits on Windows, so names pass
// through unit for unit; units below does the reverse.
std::wstring wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

std::u16string units(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

// Every output pointer is null, so no data is read; any failure, not only a missing value, answers
// false.
bool exists_value(HKEY key, const std::wstring& name) {
    return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Stops at the first failure with its LSTATUS code, leaving earlier values written. With merge, a
// value whose name already exists keeps its current type and data. Empty data is passed as a null
// pointer with size zero.
platform::Result<void> write_values(HKEY key, const KeySnapshot& content, bool merge) {
    for (const ValueSnapshot& value : content.values) {
        const std::wstring name = wide(value.name);
        if (merge && exists_value(key, name)) {
            continue;
        }
        const LSTATUS set =
            RegSetValueExW(key, name.c_str(), 0, value.type, value.data.empty() ? nullptr : value.data.data(),
                           static_cast<DWORD>(value.data.size()));
        if (set != ERROR_SUCCESS) {
            return platform::Failure{static_cast<std::uint32_t>(set)};
        }
    }
    return {};
}

// Last, once nothing more is written in or below the key. Where the system cannot set it, the key
// keeps the time of its restoring: everything else of it is back all the same.
void put_back_write_time(HKEY key, const KeySnapshot& snapshot) {
    // Zero means the capture could not read the time, so the key keeps whatever time the writes
    // just gave it.
    if (snapshot.write_time != 0) {
        (void)platform::set_key_write_time(key, snapshot.write_time);
    }
}

} // namespace

namespace {

// A failure anywhere below, through capture_key, aborts the whole capture with that code.
platform::Result<void> capture_into(HKEY key, KeySnapshot& snapshot) {
    if (const auto time = platform::key_write_time(key)) {
        snapshot.write_time = *time;
    }
    const std::vector<std::wstring> value_names = platform::enum_value_names(key);
    const std::vector<platform::NamedValue> values = platform::enum_values(key, max_value_name);
    // Names and values are enumerated in two separate passes. Differing counts mean the passes did
    // not see the same values, so the capture fails with ERROR_INVALID_DATA rather than keep a
    // list that may be incomplete.
    if (values.size() != value_names.size()) {
        return platform::Failure{static_cast<std::uint32_t>(ERROR_INVALID_DATA)};
    }
    for (const platform::NamedValue& value : values) {
        snapshot.values.push_back({units(value.name), value.value.type, value.value.data});
    }
    // A link is recorded with its own values only; its subkeys are never enumerated.
    if (snapshot.link) {
        return {};
    }
    for (const std::wstring& subkey : platform::enum_subkey_names(key)) {
        // write_key rejects such a name, so a tree holding one could never be written back; the
        // capture fails here instead.
        if (subkey.find(L'\0') != std::wstring::npos) {
            return platform::Failure{static_cast<std::uint32_t>(ERROR_INVALID_NAME)};
        }
        auto captured = capture_key(key, subkey);
        if (!captured) {
            return platform::Failure{captured.error()};
        }
        snapshot.subkeys.push_back(std::move(*captured));
    }
    return {};
}

} // namespace

// open_own_key also reports whether the opened key is a link; the name and link flag are recorded
// before the rest is filled.
platform::Result<KeySnapshot> capture_key(HKEY parent, std::wstring_view name) {
    auto own = platform::open_own_key(parent, name, KEY_READ);
    if (!own) {
        return platform::Failure{own.error()};
    }
    KeySnapshot key;
    key.name = units(std::wstring(name));
    key.link = own->link;
    if (auto captured = capture_into(own->key.get(), key); !captured) {
        return platform::Failure{captured.error()};
    }
    return key;
}

// The key is already open and is not opened again. The snapshot name stays empty and link stays
// false, which is the form key_place reads as an emptied key.
platform::Result<KeySnapshot> capture_content(HKEY key) {
    KeySnapshot snapshot;
    if (auto captured = capture_into(key, snapshot); !captured) {
        return platform::Failure{captured.error()};
    }
    return snapshot;
}

platform::Result<void> write_key_content(HKEY key, const KeySnapshot& content, bool merge) {
    if (auto written = write_values(key, content, merge); !written) {
        return written;
    }
    for (const KeySnapshot& subkey : content.subkeys) {
        if (auto written = write_key(key, subkey, merge); !written) {
            return written;
        }
    }
    put_back_write_time(key, content);
    return {};
}

platform::Result<void> write_key(HKEY parent, const KeySnapshot& key, bool merge) {
    const std::wstring name = wide(key.name);
    // An empty name would address parent itself and a backslash would reach a deeper path, so only
    // a single-level name is accepted.
    if (name.empty() || name.find_first_of(std::wstring_view(L"\0\\", 2)) != std::wstring::npos) {
        return platform::Failure{static_cast<std::uint32_t>(ERROR_INVALID_NAME)};
    }
    auto existing = platform::open_own_key(parent, name, KEY_ALL_ACCESS);
    if (existing) {
        if (!merge) {
            return platform::Failure{static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS)};
        }
        // A link made again, or one that stands where a key was: nothing is written through it.
        if (existing->link || key.link) {
            return {};
        }
        return write_key_content(existing->key.get(), key, merge);
    }
    platform::unique_hkey created;
    DWORD disposition = 0;
    // A link is created with REG_OPTION_CREATE_LINK and KEY_CREATE_LINK so the new key is the link
    // itself; its target comes from its values written below.
    const DWORD options = key.link ? REG_OPTION_CREATE_LINK : REG_OPTION_NON_VOLATILE;
    const LSTATUS made = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, options,
                                         KEY_ALL_ACCESS | (key.link ? KEY_CREATE_LINK : 0), nullptr,
                                         created.put(), &disposition);
    if (made != ERROR_SUCCESS) {
        return platform::Failure{static_cast<std::uint32_t>(made)};
    }
    // The key can appear between the open above and this create; without merge that counts as
    // already existing.
    if (disposition != REG_CREATED_NEW_KEY && !merge) {
        return platform::Failure{static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS)};
    }
    if (key.link) {
        // A link's own values, the target among them; it has nothing below it of its own.
        if (auto written = write_values(created.get(), key, false); !written) {
            return written;
        }
        put_back_write_time(created.get(), key);
        return {};
    }
    return write_key_content(created.get(), key, merge);
}

platform::Result<platform::unique_hkey> create_key_path(HKEY root, std::wstring_view path) {
    platform::unique_hkey held;
    HKEY current = root;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring piece(path.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) {
            continue;
        }
        auto own = platform::open_own_key(current, piece, KEY_ALL_ACCESS);
        if (own) {
            if (own->link) {
                return platform::Failure{static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED)};
            }
            // Each level replaces held, so only the deepest opened key is kept and returned;
            // current points at it for the next level.
            held = std::move(own->key);
        } else if (own.error() == ERROR_FILE_NOT_FOUND) {
            platform::unique_hkey created;
            const LSTATUS made = RegCreateKeyExW(current, piece.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 KEY_ALL_ACCESS, nullptr, created.put(), nullptr);
            if (made != ERROR_SUCCESS) {
                return platform::Failure{static_cast<std::uint32_t>(made)};
            }
            held = std::move(created);
        } else {
            return platform::Failure{own.error()};
        }
        current = held.get();
    }
    // A path with no non-empty pieces leaves held empty, and root itself is never handed out.
    if (!held) {
        return platform::Failure{static_cast<std::uint32_t>(ERROR_INVALID_NAME)};
    }
    return held;
}

} // namespace pimbel::quarantine
