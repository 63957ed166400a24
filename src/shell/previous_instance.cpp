#include "shell/previous_instance.h"

#include <windows.h>

#include <tlhelp32.h>

#include <optional>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::shell {

namespace {

constexpr DWORD wait_limit_ms = 5000;
constexpr std::string_view browser_image = "msedgewebview2.exe";

struct ProcessEntry {
    DWORD pid;
    DWORD parent;
    std::string name; // lower case
};

std::vector<ProcessEntry> snapshot_processes() {
    std::vector<ProcessEntry> entries;
    const platform::unique_file snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return entries;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        entry.szExeFile[MAX_PATH - 1] = L'\0';
        entries.push_back({entry.th32ProcessID, entry.th32ParentProcessID,
                           core::to_lower(platform::from_wide(entry.szExeFile))});
    }
    return entries;
}

const ProcessEntry* find_entry(const std::vector<ProcessEntry>& entries, DWORD pid) {
    for (const ProcessEntry& entry : entries) {
        if (entry.pid == pid) {
            return &entry;
        }
    }
    return nullptr;
}

void wait_for(DWORD pid, ULONGLONG deadline) {
    const platform::unique_handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    const ULONGLONG now = GetTickCount64();
    if (process && now < deadline) {
        WaitForSingleObject(process.get(), static_cast<DWORD>(deadline - now));
    }
}

} // namespace

void wait_for_previous_instance() {
    const ULONGLONG deadline = GetTickCount64() + wait_limit_ms;
    const std::vector<ProcessEntry> entries = snapshot_processes();
    const ProcessEntry* self = find_entry(entries, GetCurrentProcessId());
    if (self == nullptr) {
        return;
    }
    const ProcessEntry* parent = find_entry(entries, self->parent);
    if (parent == nullptr || parent->name != self->name) {
        return;
    }
    std::vector<DWORD> browsers;
    for (const ProcessEntry& entry : entries) {
        if (entry.parent == parent->pid && entry.name == browser_image) {
            browsers.push_back(entry.pid);
        }
    }
    wait_for(parent->pid, deadline);
    for (const DWORD browser : browsers) {
        wait_for(browser, deadline);
    }
}

} // namespace pimbel::shell
