/*
 * Makes, removes and detects registry symbolic links. A link stores its target's kernel name, read
 * with NtQueryKey, in a REG_LINK value named SymbolicLinkValue. Removal opens the link key itself
 * with REG_OPTION_OPEN_LINK before deleting it through the native call.
 */
#include "support/registry_links.h"

#include <cstring>
#include <vector>

#include "platform/unique_handle.h"
#include "support/ntdll_function.h"
#include "support/sandbox.h"

namespace pimbel::testing {

namespace {

using platform::unique_hkey;

// Asks NtQueryKey for the key's full kernel name; the reply read here starts with a ULONG byte
// count, followed by that many bytes of UTF-16 without a NUL. Any negative status aborts the test.
std::wstring kernel_name(HKEY key) {
    using NtQueryKey = LONG(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    std::vector<std::uint8_t> buffer(4096);
    ULONG needed = 0;
    if (const LONG status = ntdll_function<NtQueryKey>("NtQueryKey")(
            key, 3, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        status < 0) {
        setup_failed("cannot read the kernel name of a registry key", L"",
                     static_cast<unsigned long>(status));
    }
    ULONG length = 0;
    std::memcpy(&length, buffer.data(), sizeof length);
    // For example, a byte count of 20 gives a name of 10 characters.
    std::wstring name(length / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), buffer.data() + sizeof length, length);
    return name;
}

} // namespace

void make_registry_link(HKEY root, const std::wstring& path, HKEY target_root, const std::wstring& target) {
    require_wine();
    unique_hkey target_key;
    if (const LONG code = RegOpenKeyExW(target_root, target.c_str(), 0, KEY_READ, target_key.put());
        code != ERROR_SUCCESS) {
        setup_failed("cannot open the link's target", target, code);
    }
    // The name is read before the link is made, so the target must already exist.
    const std::wstring target_name = kernel_name(target_key.get());
    unique_hkey link;
    if (const LONG code = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                                          KEY_ALL_ACCESS, nullptr, link.put(), nullptr);
        code != ERROR_SUCCESS) {
        setup_failed("cannot create the registry link", path, code);
    }
    // The size counts only the characters, with no terminating NUL.
    if (const LONG code = RegSetValueExW(link.get(), L"SymbolicLinkValue", 0, REG_LINK,
                                         reinterpret_cast<const BYTE*>(target_name.data()),
                                         static_cast<DWORD>(target_name.size() * sizeof(wchar_t)));
        code != ERROR_SUCCESS) {
        setup_failed("cannot point the registry link at", target, code);
    }
}

void remove_registry_link(HKEY root, const std::wstring& path) {
    require_wine();
    using NtDeleteKey = LONG(NTAPI*)(HANDLE);
    unique_hkey link;
    // Without REG_OPTION_OPEN_LINK the open would follow the link, and the delete would hit the
    // target. A missing link or a failed delete is ignored.
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, DELETE | KEY_QUERY_VALUE, link.put()) ==
        ERROR_SUCCESS) {
        ntdll_function<NtDeleteKey>("NtDeleteKey")(link.get());
    }
}

bool registry_link_exists(HKEY root, const std::wstring& path) {
    unique_hkey link;
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, link.put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    // A plain key with this name also opens, but it has no REG_LINK value and so answers false.
    return RegQueryValueExW(link.get(), L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
               ERROR_SUCCESS &&
           type == REG_LINK;
}

} // namespace pimbel::testing
