/*
 * Installs the fake PowerShell over the system PowerShell path and steers it through files in a
 * per-process control folder, named to the fake by PIMBEL_FAKE_POWERSHELL. reply() writes what the
 * next run prints, how it exits and how long it sleeps. The run leaves its arguments, command line
 * and pid beside them; forget() deletes those, and arguments(), pid() and ran() read them. hide()
 * and unhide() move the installed copy aside and back.
 */
#include "support/fake_powershell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {

namespace fs = std::filesystem;

namespace {

std::wstring system_folder() {
    wchar_t buffer[MAX_PATH];
    // The returned length excludes the terminator, so the string holds just the path.
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return std::wstring(buffer, length);
}

void put(const std::wstring& folder, const wchar_t* name, std::string_view bytes) {
    write_file(folder + L"\\" + name, bytes);
}

} // namespace

FakePowerShell::FakePowerShell() {
    require_wine();
    installed_ = system_folder() + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
    const std::wstring& installed = installed_;
    make_dirs(system_folder() + L"\\WindowsPowerShell\\v1.0");
    const std::wstring built = exe_folder() + L"\\fake_powershell.exe";
    // A run still sleeping from an earlier test holds the installed copy; it is the same file then.
    if (read_file(built) != read_file(installed) && !CopyFileW(built.c_str(), installed.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot install the fake PowerShell (error %lu)\n", GetLastError());
        std::abort();
    }
    folder_ =
        (fs::temp_directory_path() / ("fake-powershell-" + std::to_string(GetCurrentProcessId()))).wstring();
    remove_test_tree(folder_);
    make_dirs(folder_);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_POWERSHELL", folder_.c_str());
    // Starts from an empty reply: no output, exit code 0, no sleep.
    reply({});
}

void FakePowerShell::hide() {
    if (!MoveFileExW(installed_.c_str(), (installed_ + L".aside").c_str(), MOVEFILE_REPLACE_EXISTING)) {
        std::fprintf(stderr, "cannot move the fake PowerShell aside (error %lu)\n", GetLastError());
        std::abort();
    }
}

void FakePowerShell::unhide() {
    // Failure is ignored, so unhide() after a hide() that never happened does nothing harmful
    // here.
    MoveFileExW((installed_ + L".aside").c_str(), installed_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

FakePowerShell::~FakePowerShell() {
    remove_test_tree(folder_);
}

void FakePowerShell::reply(const FakeReply& reply) {
    forget();
    put(folder_, L"stdout.bin", reply.out);
    put(folder_, L"stderr.bin", reply.err);
    put(folder_, L"exit.txt", std::to_string(reply.exit_code));
    // Deleted on every reply, so an earlier reply's sleep does not carry over when this one has
    // none.
    DeleteFileW((folder_ + L"\\sleep.txt").c_str());
    if (reply.sleep) {
        put(folder_, L"sleep.txt", *reply.sleep);
    }
}

void FakePowerShell::forget() {
    for (const wchar_t* name : {L"arguments.bin", L"command_line.txt", L"pid.txt"}) {
        DeleteFileW((folder_ + L"\\" + name).c_str());
    }
}

bool FakePowerShell::ran() const {
    // A missing pid.txt reads as empty text, which strtoul turns into 0.
    return pid() != 0;
}

std::vector<std::string> FakePowerShell::arguments() const {
    const std::string bytes = read_file(folder_ + L"\\arguments.bin");
    std::vector<std::string> list;
    std::size_t start = 0;
    // Each argument is terminated by a NUL, and text after the last NUL is dropped: "a\0bc\0"
    // gives {"a", "bc"}.
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
        list.push_back(bytes.substr(start, end - start));
    }
    return list;
}

DWORD FakePowerShell::pid() const {
    return static_cast<DWORD>(std::strtoul(read_file(folder_ + L"\\pid.txt").c_str(), nullptr, 10));
}

} // namespace pimbel::testing
