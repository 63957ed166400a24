/*
 * Takes a snapshot of running processes with lower-case image names, asks the pure plan which ones
 * to wait for, and waits on each in turn. A single deadline, set five seconds after the start,
 * bounds all the waits together, so a later process only gets the time that remains.
 */
#include "shell/previous_instance.h"

#include <windows.h>

#include <tlhelp32.h>

#include <vector>

#include "core/text.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "shell/previous_instance_plan.h"

namespace pimbel::shell {

namespace {

constexpr DWORD wait_limit_ms = 5000;

std::vector<ProcessRecord> snapshot_processes() {
    std::vector<ProcessRecord> entries;
    const platform::unique_file snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return entries;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        // Forces a terminator so each name is read within the buffer.
        entry.szExeFile[MAX_PATH - 1] = L'\0';
        entries.push_back({entry.th32ProcessID, entry.th32ParentProcessID,
                           core::to_lower(platform::from_wide(entry.szExeFile))});
    }
    return entries;
}

void wait_for(DWORD pid, ULONGLONG deadline) {
    const platform::unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    const ULONGLONG now = GetTickCount64();
    // A process that cannot be opened, or one reached after the deadline, is skipped rather than
    // waited on.
    if (process && now < deadline) {
        WaitForSingleObject(process.get(), static_cast<DWORD>(deadline - now));
    }
}

} // namespace

void wait_for_previous_instance() {
    const ULONGLONG deadline = GetTickCount64() + wait_limit_ms;
    for (const std::uint32_t pid : processes_to_wait_for(snapshot_processes(), GetCurrentProcessId())) {
        wait_for(pid, deadline);
    }
}

} // namespace pimbel::shell
