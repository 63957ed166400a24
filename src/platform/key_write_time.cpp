/*
 * Reads a registry key's last-write time with RegQueryInfoKeyW and sets it through
 * NtSetInformationKey, looked up in ntdll at run time. The function pointer is found once and
 * kept; a missing export and a not-implemented status both come back as
 * ERROR_CALL_NOT_IMPLEMENTED, and other failing statuses are turned into Win32 codes.
 */
#include "platform/key_write_time.h"

#include <winternl.h>

namespace pimbel::platform {

namespace {

using NtSetInformationKeyFunction = LONG(NTAPI*)(HANDLE key, int information_class, void* information,
                                                 ULONG length);

constexpr int key_write_time_information = 0;
constexpr LONG status_not_implemented = static_cast<LONG>(0xC0000002);

NtSetInformationKeyFunction nt_set_information_key() {
    // The lookup runs once, as a function-local static initialised by a lambda; ntdll is loaded in
    // every process, so GetModuleHandleW suffices.
    static const NtSetInformationKeyFunction function = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll == nullptr ? nullptr
                                : reinterpret_cast<NtSetInformationKeyFunction>(
                                      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationKey")));
    }();
    return function;
}

} // namespace

Result<std::uint64_t> key_write_time(HKEY key) {
    FILETIME time{};
    const LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, &time);
    if (status != ERROR_SUCCESS) {
        return Failure{static_cast<std::uint32_t>(status)};
    }
    // The halves join into one 64-bit count of 100-nanosecond intervals.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

Result<void> set_key_write_time(HKEY key, std::uint64_t filetime) {
    const NtSetInformationKeyFunction set = nt_set_information_key();
    if (set == nullptr) {
        return Failure{static_cast<std::uint32_t>(ERROR_CALL_NOT_IMPLEMENTED)};
    }
    LARGE_INTEGER time;
    time.QuadPart = static_cast<LONGLONG>(filetime);
    const LONG status = set(key, key_write_time_information, &time, sizeof time);
    if (status == status_not_implemented) {
        return Failure{static_cast<std::uint32_t>(ERROR_CALL_NOT_IMPLEMENTED)};
    }
    // Negative status values are errors; zero and positive ones count as success.
    if (status < 0) {
        const ULONG code = RtlNtStatusToDosError(status);
        // A status that converts to ERROR_SUCCESS would read as success, so ERROR_INVALID_FUNCTION
        // is answered instead.
        return Failure{code == ERROR_SUCCESS ? static_cast<std::uint32_t>(ERROR_INVALID_FUNCTION)
                                             : static_cast<std::uint32_t>(code)};
    }
    return {};
}

} // namespace pimbel::platform
