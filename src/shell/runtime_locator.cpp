/*
 * Builds a RuntimeProbe for this process from the real registry, environment, file system and
 * security descriptors, then hands it to discover_runtime. The registry readers map each hive to
 * the local machine or current user root. library_is_protected checks access lists from the
 * library up to just below the drive root, and library_version reads the file version resource.
 * load_installed_runtime chains the search with RuntimeLibrary::load and passes either step's
 * failure text through unchanged.
 */
#include "shell/runtime_locator.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winver.h>

#include <vector>

#include "core/registry_value.h"
#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/local_memory.h"
#include "platform/module_path.h"
#include "platform/registry.h"
#include "platform/user_sid.h"
#include "platform/wide.h"
#include "shell/library_trust.h"
#include "system/commands.h"

namespace pimbel::shell {

namespace {

std::optional<std::string> read_registry_text(RegistryHive hive, const std::string& key,
                                              const std::string& value) {
    const platform::unique_hkey opened = platform::open_key(
        hive == RegistryHive::machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, platform::to_wide(key));
    if (!opened) {
        return std::nullopt;
    }
    return platform::read_string_value(opened.get(), platform::to_wide(value).c_str());
}

std::optional<std::uint32_t> read_registry_number(RegistryHive hive, const std::string& key,
                                                  const std::string& value) {
    const platform::unique_hkey opened = platform::open_key(
        hive == RegistryHive::machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, platform::to_wide(key));
    if (!opened) {
        return std::nullopt;
    }
    const auto read = platform::query_value(opened.get(), platform::to_wide(value).c_str());
    // Only REG_DWORD data of at least four bytes counts. Any other type, such as the string "1",
    // gives none here and is left to read_text.
    if (!read || read->type != core::reg_dword || read->data.size() < 4) {
        return std::nullopt;
    }
    // The bytes are little-endian: 01 00 00 00 gives 1.
    return static_cast<std::uint32_t>(read->data[0] | (read->data[1] << 8) | (read->data[2] << 16) |
                                      (static_cast<std::uint32_t>(read->data[3]) << 24));
}

std::string sid_text(PSID sid) {
    LPWSTR text = nullptr;
    // A null SID or a failed conversion gives an empty string, not none.
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) {
        return {};
    }
    // ConvertSidToStringSidW allocates the text for the caller to free with LocalFree; owned holds
    // it while it is copied.
    const platform::unique_hlocal_ptr<wchar_t*> owned(text);
    return platform::from_wide(text);
}

// The owner and access list of a file or folder; none when they cannot be read.
std::optional<AccessList> read_access_list(const std::wstring& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // owner and dacl point into descriptor, so it must stay held until the last entry has been
    // read.
    const platform::unique_hlocal_ptr<PSECURITY_DESCRIPTOR> owned(descriptor);
    AccessList list{sid_text(owner), std::nullopt};
    // A null access list leaves entries as none, which keeps it apart from a list that is present
    // but empty.
    if (dacl == nullptr) {
        return list;
    }
    list.entries.emplace();
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw_entry = nullptr;
        if (!GetAce(dacl, i, &raw_entry)) {
            // One unreadable entry makes the whole list none, and library_is_protected then
            // answers false.
            return std::nullopt;
        }
        const auto* header = static_cast<const ACE_HEADER*>(raw_entry);
        AccessEntry entry;
        entry.inherit_only = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
            // Allowed and denied entries share one layout, so one cast reads the mask and the SID
            // starting at SidStart for both.
            const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw_entry);
            entry.allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
            entry.mask = ace->Mask;
            entry.sid = sid_text(const_cast<DWORD*>(&ace->SidStart));
        } else {
            // Object and callback entries are not expected on files; an unknown kind that might
            // grant rights is taken as granting them to someone untrusted.
            entry.allows = true;
            entry.mask = 0xFFFFFFFF;
        }
        list.entries->push_back(std::move(entry));
    }
    return list;
}

// The library and every folder above it, short of the drive's root (which lets every user create
// folders of their own), must be beyond a standard user's reach.
bool library_is_protected(const std::string& library) {
    const std::string self = platform::from_wide(platform::current_user_sid());
    std::wstring path = platform::to_wide(library);
    while (true) {
        const std::optional<AccessList> list = read_access_list(path);
        if (!list || !only_administrators_can_change(*list, self)) {
            return false;
        }
        const std::size_t slash = path.find_last_of(L'\\');
        // Example: C:\A\B\lib.dll checks lib.dll, then C:\A\B, then C:\A; there the last backslash
        // is at index 2, so the walk stops without checking C:\.
        if (slash == std::wstring::npos || slash <= 2) {
            return true;
        }
        path.resize(slash);
    }
}

// The file version of a library's version resource ("120.0.2210.91").
std::optional<std::string> library_version(const std::string& path) {
    const std::wstring wide = platform::to_wide(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    // A size of zero means the file has no version resource or cannot be read.
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    // Each 32-bit half holds two 16-bit parts: a dwFileVersionMS of (120 << 16) | 0 and a
    // dwFileVersionLS of (2210 << 16) | 91 give 120.0.2210.91.
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
}

} // namespace

platform::Result<RuntimeChoice, std::string> find_installed_runtime() {
    // exe_name and exe_folder start empty and are filled below only when the executable's path is
    // known; without a name, policies are looked up under "*" alone.
    RuntimeProbe probe{
        .read_text = read_registry_text,
        .read_number = read_registry_number,
        .folder_override = platform::get_environment_variable("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"),
        .channel_preference_override =
            platform::get_environment_variable("WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"),
        .elevated = system::running_elevated(),
        .is_protected = library_is_protected,
        .exe_name = {},
        .exe_folder = {},
        .file_exists = platform::is_existing_file,
        .file_version = library_version,
    };
    const auto own_path = platform::executable_path();
    if (own_path) {
        const std::string own = platform::from_wide(*own_path);
        const std::size_t slash = own.find_last_of('\\');
        // With no backslash, npos + 1 wraps to 0, so the name is the whole path and the folder is
        // empty.
        probe.exe_name = own.substr(slash + 1);
        probe.exe_folder = own.substr(0, slash == std::string::npos ? 0 : slash);
    }
    return discover_runtime(probe);
}

platform::Result<LoadedRuntime, std::string> load_installed_runtime() {
    // Every call searches afresh; no result from an earlier call is kept.
    const auto runtime = find_installed_runtime();
    if (!runtime) {
        return platform::Failure{runtime.error()};
    }
    auto library = RuntimeLibrary::load(runtime->library_path, runtime->kind);
    if (!library) {
        return platform::Failure{library.error()};
    }
    // The version is the one that discovery chose, which for a fixed-version folder may come from
    // the folder's name rather than the library.
    return LoadedRuntime{*library, runtime->version};
}

} // namespace pimbel::shell
