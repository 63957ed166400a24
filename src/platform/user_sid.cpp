/*
 * Reads the TokenUser information of the process token and converts its SID to text; each step
 * that fails answers an empty string.
 */
#include "platform/user_sid.h"

#include <windows.h>

#include <sddl.h>

#include <cstdint>
#include <vector>

#include "platform/local_memory.h"
#include "platform/unique_handle.h"

namespace pimbel::platform {

std::wstring current_user_sid() {
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        return {};
    }
    DWORD size = 0;
    // This first call only asks for the size, so its failure is expected; a size of 0 means the
    // token could not tell.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return {};
    }
    // Eight-byte elements keep the TOKEN_USER aligned.
    std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
    // The buffer rounds up to whole elements: a size of 44 bytes gives 6 elements, 48 bytes.
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)), &size)) {
        return {};
    }
    unique_hlocal_ptr<wchar_t*> text;
    if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, text.put())) {
        return {};
    }
    return text.get();
}

} // namespace pimbel::platform
