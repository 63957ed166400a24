/*
 * Finds running processes whose image lies below a folder, and ends them. list_processes_in
 * resolves the folder to its canonical form and walks a Toolhelp process snapshot. It keeps each
 * process whose queried image path, once lowered, is strictly below the folder key.
 * kill_processes_in takes that listing and reopens each process with terminate rights. It checks
 * that the image is still the listed one, terminates the process and waits for it to exit.
 * Failures are collected per process as text; they are not thrown.
 */
#include "force/processes.h"

#include <windows.h>

#include <tlhelp32.h>

#include <optional>

#include "core/text.h"
#include "core/windows_path.h"
#include "force/path_keys.h"
#include "platform/file_status.h"
#include "platform/final_path.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::force {

namespace {

static_assert(sizeof(PROCESSENTRY32W) == 568, "the snapshot entry size the system expects");

constexpr DWORD image_buffer_units = 1024;
constexpr DWORD last_reserved_pid = 4; // 0 is the idle process, 4 the system process
// SYNCHRONIZE lets WaitForSingleObject wait on the handle, and the limited query right lets
// image_path read the image again before anything is ended.
constexpr DWORD terminate_access = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE;
constexpr DWORD exit_wait_ms = 5000;
constexpr DWORD release_pause_ms = 300;

const std::string snapshot_error = "无法枚举进程（CreateToolhelp32Snapshot 失败）";

// Longer image paths do not fit and are skipped with the process.
std::optional<std::string> image_path(HANDLE process) {
    wchar_t buffer[image_buffer_units];
    DWORD size = image_buffer_units;
    // On entry, size holds the buffer capacity. On success the call overwrites it with the number
    // of characters written, not counting the terminator, and that count bounds the view below.
    if (!QueryFullProcessImageNameW(process, 0, buffer, &size) || size == 0) {
        return std::nullopt;
    }
    return platform::from_wide(std::wstring_view(buffer, size));
}

std::optional<std::string> image_path_of(DWORD pid) {
    // The limited query right is enough for QueryFullProcessImageNameW. A process that cannot be
    // opened yields nothing, and the caller skips it.
    const platform::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) {
        return std::nullopt;
    }
    return image_path(process.get());
}

std::string snapshot_exe_name(const PROCESSENTRY32W& entry) {
    std::size_t length = 0;
    // szExeFile is a fixed MAX_PATH array, and this bound keeps the scan inside it even when no
    // terminator is present.
    while (length < MAX_PATH && entry.szExeFile[length] != L'\0') {
        ++length;
    }
    return platform::from_wide(std::wstring_view(entry.szExeFile, length));
}

} // namespace

ProcessListing list_processes_in(std::string_view folder) {
    // Matched against the folder's canonical form: the raw text of "C:" or "%SystemDrive%" would
    // match every process of the drive.
    const auto canonical = platform::canonical_path(folder);
    if (!canonical || !platform::is_existing_directory(*canonical)) {
        return {};
    }
    // The key is computed once and compared against every entry of the snapshot.
    const std::string key = folder_key(*canonical);
    const platform::unique_file snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return {{}, snapshot_error};
    }
    // Because this process's own id is skipped, kill_processes_in never ends the process that is
    // running this code.
    const DWORD self = GetCurrentProcessId();
    ProcessListing listing;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const DWORD pid = entry.th32ProcessID;
        // Ids 0 through 4 are never considered at all.
        if (pid <= last_reserved_pid || pid == self) {
            continue;
        }
        auto path = image_path_of(pid);
        // Both sides are lowered with core::to_lower. For example, image "C:\App\Bin\x.exe"
        // becomes "c:\app\bin\x.exe", which lies under the key "c:\app".
        if (!path || !is_under(core::to_lower(*path), key)) {
            continue;
        }
        const auto file_name = core::path_file_name(*path);
        // The name comes from the full image path. The snapshot's exe name is used only when that
        // path has no file-name part.
        std::string name = file_name ? std::string(*file_name) : snapshot_exe_name(entry);
        listing.processes.push_back({pid, std::move(name), std::move(*path)});
    }
    return listing;
}

KillOutcome kill_processes_in(std::string_view folder) {
    const ProcessListing listing = list_processes_in(folder);
    if (!listing.ok()) {
        // A failed snapshot becomes the single failure entry, and nothing is killed.
        return {{}, {listing.error}};
    }
    KillOutcome outcome;
    for (const ProcessInfo& process : listing.processes) {
        const std::string label = process_label(process);
        const platform::unique_handle handle(OpenProcess(terminate_access, FALSE, process.pid));
        if (!handle) {
            const DWORD error = GetLastError();
            if (error == ERROR_INVALID_PARAMETER) {
                continue; // exited since the snapshot
            }
            outcome.failed.push_back(label + "：" +
                                     (error == ERROR_ACCESS_DENIED
                                          ? std::string("权限不足（需要管理员身份运行）")
                                          : platform::system_error_text(error)));
            continue;
        }
        // The id may belong to a new process by now: end it only when it still runs the listed image.
        const auto current_path = image_path(handle.get());
        if (!current_path || *current_path != process.path) {
            // An image that differs or cannot be read is skipped, and it is reported neither as
            // killed nor as failed.
            continue;
        }
        // The process is ended with exit code 1.
        if (!TerminateProcess(handle.get(), 1)) {
            outcome.failed.push_back(label + "：" + platform::last_error_text());
            continue;
        }
        // The wait result is not checked, so a process counts as killed as soon as
        // TerminateProcess has succeeded.
        WaitForSingleObject(handle.get(), exit_wait_ms);
        outcome.killed.push_back(label);
    }
    // The pause is taken only when at least one process was ended.
    if (!outcome.killed.empty()) {
        Sleep(release_pause_ms);
    }
    return outcome;
}

} // namespace pimbel::force
