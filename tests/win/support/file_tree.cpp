/*
 * Test helpers for files under Wine: making folders, writing and reading files, and tree, link and
 * drive work done by Unix programs started through the Z: drive. Because those programs give no
 * process to wait on, every such helper polls every 20 ms until its effect shows. Any failure ends
 * through setup_failed with the last Windows error. Unix paths come from Wine's
 * wine_get_unix_file_name export, and removal and drive mapping accept only named paths on C:
 * without "..".
 */
#include "support/file_tree.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/file_io.h"
#include "platform/process_start.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "support/sandbox.h"

namespace pimbel::testing {

namespace {

// Declared noreturn because setup_failed is relied on never to return.
[[noreturn]] void fail(const char* what, const std::wstring& path) {
    setup_failed(what, path, GetLastError());
}

std::wstring quoted(const std::string& text) {
    return L"\"" + platform::to_wide(text) + L"\"";
}

// Wine starts Unix programs without a waitable process, so the caller polls for the program's effect.
void start_unix_program(const std::wstring& command_line) {
    platform::ProcessStart start;
    start.command_line = command_line;
    if (!platform::start_process(start)) {
        fail("cannot start", command_line);
    }
}

template <typename Done>
void wait_until(Done done, const char* what, const std::wstring& path, int tries = 500) {
    for (int i = 0; i < tries; ++i) {
        if (done()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fail(what, path);
}

// Only named trees on drive C: (never the drive, never a climb out of it).
bool path_on_c(const std::wstring& path) {
    // "C:\" alone fails the size test, "C:\tmp" passes, and "C:\a\..\b" fails the ".." test.
    return path.size() > 3 && path.starts_with(L"C:\\") && path.find(L"..") == std::wstring::npos;
}

} // namespace

void make_dirs(const std::wstring& path) {
    require_wine();
    // Parents are made first, recursively. For "C:\a\b", the cut at 4 makes "C:\a"; there the cut
    // is at 2, which stops the recursion before "C:". A folder that already exists counts as made.
    const std::size_t cut = path.find_last_of(L'\\');
    if (cut != std::wstring::npos && cut > 2) {
        make_dirs(path.substr(0, cut));
    }
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        fail("cannot create folder", path);
    }
}

void write_file(const std::wstring& path, std::string_view bytes) {
    require_wine();
    const platform::unique_file file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        fail("cannot write", path);
    }
}

std::string read_file(const std::filesystem::path& path) {
    // A missing or unreadable file reads as an empty string, not an error.
    return platform::read_whole_file(path.wstring()).value_or(std::string());
}

std::filesystem::path source_path(std::string_view relative) {
    // The Z: prefix reaches the Unix source folder that the build passes in; slashes become
    // backslashes.
    std::string path = std::string("Z:") + PIMBEL_SOURCE_DIR + "/" + std::string(relative);
    std::replace(path.begin(), path.end(), '/', '\\');
    return platform::to_wide(path);
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string unix_path(const std::wstring& windows_path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Outside Wine the export is missing, so convert is null and the helper fails.
    char* name = convert != nullptr ? convert(windows_path.c_str()) : nullptr;
    if (name == nullptr) {
        fail("no Unix path for", windows_path);
    }
    std::string result(name);
    // The name is freed from the process heap once copied.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

void make_symlink(const std::wstring& link, const std::wstring& target) {
    require_wine();
    start_unix_program(L"Z:\\bin\\ln -s " + quoted(unix_path(target)) + L" " + quoted(unix_path(link)));
    wait_until([&] { return exists(link); }, "link did not appear", link);
}

void make_many_files(const std::wstring& folder, int count, std::uint64_t size) {
    require_wine();
    // The marker sits beside the folder: looking for a missing name inside a huge folder makes Wine
    // read all of it.
    const std::wstring marker = folder + L".made";
    // seq names the files 1 to count and truncate gives each one size bytes. The && chain writes
    // the marker only after both succeed.
    const std::string script = "cd '" + unix_path(folder) + "' && seq 1 " + std::to_string(count) +
                               " | xargs truncate -s " + std::to_string(size) + " && : > '" +
                               unix_path(marker) + "'";
    start_unix_program(L"Z:\\bin\\sh -c " + quoted(script));
    wait_until([&] { return exists(marker); }, "files were not made in", folder, 6000);
    // The marker is removed so that it does not stay beside the folder.
    if (!DeleteFileW(marker.c_str())) {
        fail("cannot remove", marker);
    }
}

namespace {

std::string dos_device(wchar_t letter) {
    // Wine names C:'s root by its dosdevices link ("…/dosdevices/c:/") or by drive_c beside it.
    std::string c_root = unix_path(L"C:\\");
    while (c_root.ends_with('/')) {
        c_root.pop_back();
    }
    std::string folder = c_root.substr(0, c_root.find_last_of('/') + 1);
    if (!folder.ends_with("/dosdevices/")) {
        folder += "dosdevices/";
    }
    return folder + static_cast<char>(towlower(letter)) + ":";
}

std::wstring drive_root(wchar_t letter) {
    return std::wstring(1, letter) + L":\\";
}

} // namespace

void map_drive(wchar_t letter, const std::wstring& folder) {
    require_wine();
    // C and Z are refused along with any folder path_on_c rejects.
    if (letter == L'C' || letter == L'Z' || !path_on_c(folder)) {
        fail("refusing to map a drive to", folder);
    }
    // -sfn replaces a link already there for that letter instead of nesting a new link inside it.
    start_unix_program(L"Z:\\bin\\ln -sfn " + quoted(unix_path(folder)) + L" " + quoted(dos_device(letter)));
    wait_until([&] { return exists(drive_root(letter)); }, "drive did not appear", drive_root(letter));
}

void unmap_drive(wchar_t letter) {
    require_wine();
    if (letter == L'C' || letter == L'Z') {
        fail("refusing to unmap", drive_root(letter));
    }
    start_unix_program(L"Z:\\bin\\rm -f " + quoted(dos_device(letter)));
    wait_until([&] { return !exists(drive_root(letter)); }, "drive did not go", drive_root(letter));
}

void remove_test_tree(const std::wstring& path) {
    require_wine();
    if (!path_on_c(path)) {
        fail("refusing to remove", path);
    }
    // A missing tree returns at once, without starting rm.
    if (!exists(path)) {
        return;
    }
    start_unix_program(L"Z:\\bin\\rm -rf " + quoted(unix_path(path)));
    // A big tree takes rm a while on a busy machine.
    wait_until([&] { return !exists(path); }, "tree was not removed", path, 6000);
}

} // namespace pimbel::testing
