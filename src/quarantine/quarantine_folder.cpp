/*
 * Creates and opens the per-volume quarantine folders and finds the home one on the system volume.
 * A folder is made with a descriptor allowing only administrators and the current user, then
 * reopened without following links and vetted as a real directory. Its access list is then written
 * again through that handle as protected, and it is marked hidden and system. home_folder finds
 * the root through home_folder_path and hands it to open_quarantine_folder, so both paths share
 * that vetting.
 */
#include "quarantine/quarantine_folder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "core/quarantine_name.h"
#include "platform/local_memory.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/user_sid.h"
#include "platform/wide.h"

namespace pimbel::quarantine {

namespace {

// Full control for the administrators and the user, inherited by everything below; nothing is
// inherited from the volume root, so nobody else is let in.
platform::unique_hlocal_ptr<PSECURITY_DESCRIPTOR> quarantine_security() {
    std::wstring sddl = L"D:P(A;OICI;FA;;;BA)";
    // When no user SID can be read, the list holds the administrators' entry alone.
    if (const std::wstring sid = platform::current_user_sid(); !sid.empty()) {
        sddl += L"(A;OICI;FA;;;" + sid + L")";
    }
    platform::unique_hlocal_ptr<PSECURITY_DESCRIPTOR> descriptor;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, descriptor.put(),
                                                         nullptr);
    return descriptor;
}

} // namespace

std::optional<std::wstring> volume_root_of(const std::wstring& path) {
    // A root is never longer than the path plus a trailing backslash and terminator: for "C:" the
    // root "C:\" needs four characters, which is 2 + 2.
    std::vector<wchar_t> root(path.size() + 2);
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return std::nullopt;
    }
    std::wstring text = root.data();
    if (text.empty()) {
        return std::nullopt;
    }
    // Guarantees the trailing separator so the folder name can be appended directly.
    if (text.back() != L'\\') {
        text += L'\\';
    }
    return text;
}

platform::Result<std::wstring> open_quarantine_folder(const std::wstring& volume_root) {
    const std::wstring folder = volume_root + platform::to_wide(core::quarantine_folder_name);
    const auto descriptor = quarantine_security();
    if (!descriptor) {
        return platform::Failure{platform::last_error_code()};
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    // A folder that already exists keeps its old descriptor here; it is accepted only after the
    // checks below, and its access list is rewritten then.
    if (!CreateDirectoryW(folder.c_str(), &attributes)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            return platform::Failure{static_cast<std::uint32_t>(error)};
        }
    }
    // Opened as itself: a link or junction planted under our name is never used.
    const platform::unique_file handle(
        CreateFileW(folder.c_str(), READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) {
        return platform::Failure{platform::last_error_code()};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        return platform::Failure{platform::last_error_code()};
    }
    // Something planted under the folder's name is refused rather than used, whether it is a
    // junction, a symbolic link or a plain file.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return platform::Failure{static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED)};
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    // The access list is taken from the same descriptor used at creation and applied through the
    // vetted handle, so a pre-existing folder ends up with the same entries and nothing inherited
    // from the root.
    if (GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) && present) {
        SetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        dacl, nullptr);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    return folder;
}

std::wstring home_folder_path() {
    // With a zero size the call answers the buffer length including the terminator. The second
    // call answers the length without it, so the resize trims the trailing null.
    const UINT size = GetSystemWindowsDirectoryW(nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring windows(size, L'\0');
    windows.resize(GetSystemWindowsDirectoryW(windows.data(), size));
    const auto root = volume_root_of(windows);
    if (!root) {
        return {};
    }
    return *root + platform::to_wide(core::quarantine_folder_name);
}

platform::Result<std::wstring> home_folder() {
    const std::wstring path = home_folder_path();
    if (path.empty()) {
        return platform::Failure{static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND)};
    }
    // Cutting the folder name's length off the home path leaves the volume root with its
    // backslash, which open_quarantine_folder appends the name to again.
    return open_quarantine_folder(path.substr(0, path.size() - core::quarantine_folder_name.size()));
}

} // namespace pimbel::quarantine
