/*
 * Finds the account that owns the desktop, the account this process runs as, and the desktop
 * owner's local application data folder. find_desktop_account first reads the token of the process
 * that owns the shell window. If that token yields no SID, it looks up the session's user name as
 * an account. It then asks for the folder through the token when it holds one, or reads the
 * profile list in the registry otherwise. No step reports an error: whatever cannot be found is
 * left empty.
 */
#include "shell/desktop_account.h"

#include <sddl.h>
#include <shlobj.h>
#include <wtsapi32.h>

#include <vector>

#include "platform/com.h"
#include "platform/local_memory.h"
#include "platform/wide.h"

namespace pimbel::shell {

namespace {

// Answers empty for a null SID or a failed conversion; `text` takes the converted buffer only
// after success, so it is released when the function returns.
std::string sid_text(PSID sid) {
    platform::unique_hlocal_ptr<wchar_t*> text;
    wchar_t* raw = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &raw)) {
        return {};
    }
    text.reset(raw);
    return platform::from_wide(text.get());
}

std::string token_user_sid(HANDLE token) {
    DWORD size = 0;
    // This first call has no buffer and only fills `size` with the bytes needed, so its failure is
    // expected; a size of 0 means the token could not be read at all.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return {};
    }
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    // The SID pointer inside TOKEN_USER points into the same buffer, so it is converted while
    // `buffer` still lives.
    return sid_text(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
}

// The session's user by name, for when the desktop's process keeps its token from us.
std::string session_user_sid() {
    // Copies the answer into a wstring and then frees the system's buffer, so the result outlives
    // the query; any failure gives an empty string.
    const auto query = [](WTS_INFO_CLASS what) {
        wchar_t* text = nullptr;
        DWORD bytes = 0;
        std::wstring value;
        if (WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &text,
                                        &bytes) &&
            text != nullptr) {
            value = text;
        }
        if (text != nullptr) {
            WTSFreeMemory(text);
        }
        return value;
    };
    const std::wstring user = query(WTSUserName);
    if (user.empty()) {
        return {};
    }
    const std::wstring domain = query(WTSDomainName);
    const std::wstring name = domain.empty() ? user : domain + L"\\" + user;
    DWORD sid_size = 0;
    DWORD domain_size = 0;
    SID_NAME_USE use{};
    // A size probe like the token one: with null buffers it only reports `sid_size` and
    // `domain_size`.
    LookupAccountNameW(nullptr, name.c_str(), nullptr, &sid_size, nullptr, &domain_size, &use);
    if (sid_size == 0) {
        return {};
    }
    std::vector<unsigned char> sid(sid_size);
    // The call needs a domain buffer of the reported size even though the domain found is not
    // used.
    std::wstring found_domain(domain_size, L'\0');
    if (!LookupAccountNameW(nullptr, name.c_str(), sid.data(), &sid_size, found_domain.data(), &domain_size,
                            &use)) {
        return {};
    }
    return sid_text(sid.data());
}

// The profile folder Windows keeps for the account, below which its local data lives.
std::wstring profile_local_app_data(const std::string& sid) {
    const std::wstring key =
        L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + platform::to_wide(sid);
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"ProfileImagePath",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return {};
    }
    // `bytes` counts bytes, terminator included, so e.g. 40 bytes make room for 20 wide
    // characters.
    std::wstring profile(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"ProfileImagePath",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, profile.data(),
                     &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // Cuts the string at its first null, dropping the terminator that the registry value carries.
    profile.resize(wcsnlen(profile.c_str(), profile.size()));
    // An empty profile path stays empty rather than becoming a bare "\AppData\Local".
    return profile.empty() ? profile : profile + L"\\AppData\\Local";
}

} // namespace

std::string process_account_sid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        return {};
    }
    const platform::unique_handle token(raw);
    return token_user_sid(token.get());
}

DesktopAccount find_desktop_account() {
    DesktopAccount account;
    DWORD pid = 0;
    // The shell window belongs to the desktop owner's shell process, and its process id leads to
    // that owner's token.
    if (HWND shell = GetShellWindow(); shell != nullptr) {
        GetWindowThreadProcessId(shell, &pid);
    }
    if (pid != 0) {
        const platform::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        HANDLE raw = nullptr;
        // Tries first for rights that let the token act as that account in the folder lookup;
        // query rights alone still give the SID.
        if (process &&
            (OpenProcessToken(process.get(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE, &raw) ||
             OpenProcessToken(process.get(), TOKEN_QUERY, &raw))) {
            account.token.reset(raw);
            account.sid = token_user_sid(account.token.get());
        }
    }
    // A token whose SID could not be read is dropped, so `token`, when kept, always belongs to the
    // account named by `sid`.
    if (account.sid.empty()) {
        account.token.reset();
        account.sid = session_user_sid();
    }
    if (account.sid.empty()) {
        return account;
    }
    platform::cotaskmem_string known;
    // KF_FLAG_DONT_VERIFY answers the path even when the folder does not exist yet.
    if (account.token &&
        SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, account.token.get(),
                                       known.put())) &&
        known) {
        account.local_app_data = known.get();
    } else {
        account.local_app_data = profile_local_app_data(account.sid);
    }
    return account;
}

} // namespace pimbel::shell
