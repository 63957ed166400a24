/*
 * Walks the registry level by level without letting a registry link redirect it. Each name is
 * opened relative to a held parent with REG_OPTION_OPEN_LINK, then judged by is_link, which checks
 * the SymbolicLinkValue type and compares kernel names read through NtQueryKey. delete_tree and
 * delete_subkeys call each other to recurse into keys that are not links, delete each key through
 * its own handle with NtDeleteKey, and go on past failures keeping only the first error.
 */
#include "platform/registry_links.h"

#include <winternl.h>

#include <algorithm>
#include <cstring>

#include "platform/registry.h"

namespace pimbel::platform {

namespace {

// The native calls the registry functions have no counterpart for: a key's kernel name, and deleting
// the very key a handle holds (a link cannot be deleted by name, which would reach its target).
using NtQueryKeyFunction = LONG(NTAPI*)(HANDLE key, ULONG information_class, void* information, ULONG length,
                                        ULONG* result_length);
using NtDeleteKeyFunction = LONG(NTAPI*)(HANDLE key);

// The NtQueryKey class whose answer kernel_name reads as a ULONG byte count followed by that many
// bytes of UTF-16 name.
constexpr ULONG key_name_information = 3;
// As LONG these codes are negative, like every NT failure; kernel_name grows its buffer on either.
constexpr LONG status_buffer_overflow = static_cast<LONG>(0x80000005);
constexpr LONG status_buffer_too_small = static_cast<LONG>(0xC0000023);
constexpr std::size_t first_name_bytes = 512;

const wchar_t link_value_name[] = L"SymbolicLinkValue";

// A missing module or export answers a null pointer, which every caller checks before calling.
template <typename Function> Function ntdll_function(const char* name) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

NtQueryKeyFunction nt_query_key() {
    static const NtQueryKeyFunction function = ntdll_function<NtQueryKeyFunction>("NtQueryKey");
    return function;
}

NtDeleteKeyFunction nt_delete_key() {
    static const NtDeleteKeyFunction function = ntdll_function<NtDeleteKeyFunction>("NtDeleteKey");
    return function;
}

std::uint32_t status_code(LONG status) {
    const ULONG code = RtlNtStatusToDosError(status);
    // Callers treat 0 as success, so a failing status that maps to ERROR_SUCCESS is reported as
    // ERROR_INVALID_FUNCTION instead.
    return code == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : static_cast<std::uint32_t>(code);
}

// The key's full kernel name ("\REGISTRY\USER\…"); empty when it cannot be had.
std::wstring kernel_name(HKEY key) {
    const NtQueryKeyFunction query = nt_query_key();
    if (query == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> buffer(first_name_bytes);
    while (true) {
        ULONG needed = 0;
        const LONG status =
            query(key, key_name_information, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status >= 0) {
            ULONG length = 0;
            std::memcpy(&length, buffer.data(), sizeof length);
            // A count larger than the bytes after it is not used: with 512 bytes, anything above
            // 508 answers an empty name.
            if (length > buffer.size() - sizeof length) {
                return {};
            }
            std::wstring name(length / sizeof(wchar_t), L'\0');
            std::memcpy(name.data(), buffer.data() + sizeof length, name.size() * sizeof(wchar_t));
            return name;
        }
        if ((status != status_buffer_overflow && status != status_buffer_too_small) ||
            buffer.size() >= std::size_t{0xFFFF} * 2) {
            return {};
        }
        buffer.resize(std::max<std::size_t>(needed, buffer.size() * 2));
    }
}

// Only the link value itself, or a name that leads elsewhere when followed, tells a link; anything
// that cannot be checked is taken for one, so it is never entered.
bool is_link(HKEY parent, std::wstring_view name, HKEY own) {
    DWORD type = 0;
    DWORD size = 0;
    const LSTATUS value = RegQueryValueExW(own, link_value_name, nullptr, &type, nullptr, &size);
    if (value == ERROR_SUCCESS) {
        if (type == REG_LINK) {
            return true;
        }
    } else if (value != ERROR_FILE_NOT_FOUND) {
        // A value that exists but is not REG_LINK falls through to the second test; any error
        // other than its absence counts as a link.
        return true;
    }
    const std::wstring text(name);
    unique_hkey followed;
    // Opening the same name without REG_OPTION_OPEN_LINK follows a link; if even that fails, the
    // key is taken for one.
    if (RegOpenKeyExW(parent, text.c_str(), 0, KEY_QUERY_VALUE, followed.put()) != ERROR_SUCCESS) {
        return true;
    }
    const std::wstring own_name = kernel_name(own);
    // A followed link lands on a key with another kernel name; an own name that cannot be read
    // also counts as a link.
    return own_name.empty() || own_name != kernel_name(followed.get());
}

bool addressable(std::wstring_view name) {
    // The view is given length 2 so the NUL is part of the set; a backslash would make the name
    // reach a deeper key.
    return !name.empty() && name.find_first_of(std::wstring_view(L"\0\\", 2)) == std::wstring_view::npos;
}

void remember(std::uint32_t& first_error, std::uint32_t code) {
    // Only the first non-zero code is kept; later ones are dropped.
    if (first_error == 0) {
        first_error = code;
    }
}

std::uint32_t delete_tree(HKEY parent, std::wstring_view name);

// Deletes every subkey of the key; answers the first error, 0 when all went.
std::uint32_t delete_subkeys(HKEY key) {
    std::uint32_t first_error = 0;
    for (const std::wstring& name : enum_subkey_names(key)) {
        // A name with a NUL would be read as a shorter one: another key. It stays.
        remember(first_error, addressable(name) ? delete_tree(key, name) : ERROR_INVALID_NAME);
    }
    return first_error;
}

std::uint32_t delete_tree(HKEY parent, std::wstring_view name) {
    auto own = open_own_key(parent, name, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    if (!own) {
        return own.error();
    }
    // A link's subkeys are never listed, so only the link key itself is deleted.
    std::uint32_t first_error = own->link ? 0 : delete_subkeys(own->key.get());
    const NtDeleteKeyFunction remove = nt_delete_key();
    // Deletion is tried even after a subkey failed; the earlier error stays the one answered.
    if (remove == nullptr) {
        remember(first_error, ERROR_CALL_NOT_IMPLEMENTED);
    } else if (const LONG status = remove(own->key.get()); status < 0) {
        remember(first_error, status_code(status));
    }
    return first_error;
}

} // namespace

Result<OwnKey> open_own_key(HKEY parent, std::wstring_view name, REGSAM access) {
    if (!addressable(name)) {
        return Failure{ERROR_INVALID_NAME};
    }
    const std::wstring text(name);
    OwnKey own;
    const LSTATUS opened =
        RegOpenKeyExW(parent, text.c_str(), REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, own.key.put());
    if (opened != ERROR_SUCCESS) {
        return Failure{static_cast<std::uint32_t>(opened)};
    }
    own.link = is_link(parent, name, own.key.get());
    return own;
}

Result<unique_hkey, KeyPathFailure> open_key_without_links(HKEY root, std::wstring_view path, REGSAM access) {
    std::vector<std::wstring_view> pieces;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        if (end > start) {
            pieces.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    if (pieces.empty()) {
        unique_hkey again;
        // A null subkey makes RegOpenKeyExW open a new handle to root itself; root gets no link
        // test.
        const LSTATUS opened = RegOpenKeyExW(root, nullptr, 0, access, again.put());
        if (opened != ERROR_SUCCESS) {
            return Failure{KeyPathFailure{static_cast<std::uint32_t>(opened), {}}};
        }
        return again;
    }
    unique_hkey held;
    HKEY current = root;
    std::wstring walked;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The levels above the key are only passed through: they need no more than the link test.
        auto own = open_own_key(current, pieces[i], i + 1 == pieces.size() ? access : KEY_QUERY_VALUE);
        if (!own) {
            return Failure{KeyPathFailure{own.error(), {}}};
        }
        if (!walked.empty()) {
            walked += L'\\';
        }
        walked += pieces[i];
        if (own->link) {
            // Code 0 with the walked path marks a link: for Software\Classes\Foo with Classes a
            // link, the answer is Software\Classes.
            return Failure{KeyPathFailure{0, walked}};
        }
        // Replacing held closes the parent's handle only after the child is open; root itself is
        // never owned or closed here.
        held = std::move(own->key);
        current = held.get();
    }
    return held;
}

std::vector<std::wstring> subkey_names_without_links(HKEY key) {
    std::vector<std::wstring> names;
    for (std::wstring& name : enum_subkey_names(key)) {
        if (!addressable(name)) {
            continue;
        }
        const auto own = open_own_key(key, name, KEY_QUERY_VALUE);
        if (own && own->link) {
            continue;
        }
        names.push_back(std::move(name));
    }
    return names;
}

Result<void> delete_key_tree_without_links(HKEY parent, std::wstring_view name) {
    if (const std::uint32_t error = delete_tree(parent, name); error != 0) {
        return Failure{error};
    }
    return {};
}

Result<void> empty_key_without_links(HKEY key) {
    std::uint32_t first_error = delete_subkeys(key);
    for (const std::wstring& name : enum_value_names(key)) {
        // A NUL would cut the name short and delete another value, so such a value stays.
        if (name.find(L'\0') != std::wstring::npos) {
            remember(first_error, ERROR_INVALID_NAME);
            continue;
        }
        if (const LSTATUS deleted = RegDeleteValueW(key, name.c_str()); deleted != ERROR_SUCCESS) {
            remember(first_error, static_cast<std::uint32_t>(deleted));
        }
    }
    if (first_error != 0) {
        return Failure{first_error};
    }
    return {};
}

} // namespace pimbel::platform
