/*
 * Guards that stop a test running outside Wine or outside a sealed prefix, plus set-up helpers
 * that abort through setup_failed when the registry or a process does not do as asked. Registry
 * values are written as exact bytes, with strings and DWORDs turned into little-endian bytes
 * first. Keys with NULs in their names go through NtCreateKey so their length is explicit. Each
 * helper that writes the registry checks for Wine first.
 */
#include "support/sandbox.h"

#include <winternl.h>

#include <cstdio>
#include <cstdlib>

#include "platform/captured_run.h"
#include "platform/environment.h"
#include "platform/module_path.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "support/ntdll_function.h"

namespace pimbel::testing {

using platform::unique_hkey;

void require_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports wine_get_version; the Windows one does not.
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) {
        std::fputs("refusing to run: this test changes the machine and runs only under Wine\n", stderr);
        std::abort();
    }
}

std::string env(std::string_view name) {
    return platform::get_environment_variable(name).value_or("C:\\missing");
}

std::wstring wide_env(std::string_view name) {
    return platform::to_wide(env(name));
}

std::string utf8(const std::wstring& text) {
    return platform::from_wide(text);
}

void require_sealed_prefix() {
    require_wine();
    bool sealed = true;
    // Every letter but C must answer that there is no root. The checks set a flag rather than
    // stop, so one message covers them all.
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        if (letter != L'C' && GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR) {
            sealed = false;
        }
    }
    const auto profile = platform::get_environment_variable("USERPROFILE");
    // An unset or empty profile counts as unsealed; the folder checks below then look at paths
    // such as \Desktop without changing the verdict.
    if (!profile || profile->empty()) {
        sealed = false;
    }
    for (const wchar_t* folder : {L"Desktop", L"Documents", L"Downloads", L"Music", L"Pictures", L"Videos"}) {
        const std::wstring path = platform::to_wide(profile.value_or("")) + L"\\" + folder;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // A missing folder passes; only a folder that is a reparse point unseals the prefix.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            sealed = false;
        }
    }
    if (!sealed) {
        std::fputs("refusing to run: this test scans drives and runs only in a sealed Wine prefix\n", stderr);
        std::abort();
    }
}

void setup_failed(const char* what, const std::wstring& subject, unsigned long code) {
    std::fprintf(stderr, "test setup failed: %s %s (error %lu)\n", what, platform::from_wide(subject).c_str(),
                 code);
    std::abort();
}

std::wstring exe_folder() {
    const std::wstring path = platform::executable_path().value();
    return path.substr(0, path.find_last_of(L'\\'));
}

void delete_key_tree(HKEY root, const std::wstring& path) {
    require_wine();
    // The tree call empties the key and the second call removes the key itself. Their errors are
    // ignored, so a missing key passes silently.
    RegDeleteTreeW(root, path.c_str());
    RegDeleteKeyW(root, path.c_str());
}

void set_value(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type,
               const std::vector<std::uint8_t>& bytes) {
    require_wine();
    unique_hkey key;
    // Creates every missing key along the path, or opens the key that already exists.
    if (const LONG code =
            RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
        code != ERROR_SUCCESS) {
        setup_failed("cannot create the registry key", path, code);
    }
    if (const LONG code =
            RegSetValueExW(key.get(), name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
        code != ERROR_SUCCESS) {
        setup_failed("cannot set the registry value", path + L"\\" + name, code);
    }
}

void set_string(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& text,
                DWORD type) {
    std::vector<std::uint8_t> bytes;
    // Writes each UTF-16 unit low byte first, then a two-byte NUL: "Ab" becomes 41 00 62 00 00 00,
    // six bytes.
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    set_value(root, path, name, type, bytes);
}

void set_dword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value) {
    // Stored little-endian: 0x12345678 becomes 78 56 34 12.
    set_value(root, path, name, REG_DWORD,
              {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

namespace {

// Opens or creates the subkey `name` of the key at `path` through the native call, which takes the
// name with its length.
HKEY raw_named_key(HKEY root, const std::wstring& path, const std::wstring& name) {
    require_wine();
    using NtCreateKey =
        LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, ULONG, UNICODE_STRING*, ULONG, ULONG*);
    unique_hkey parent;
    if (const LONG code = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          parent.put(), nullptr);
        code != ERROR_SUCCESS) {
        setup_failed("cannot create the registry key", path, code);
    }
    // A copy, because UNICODE_STRING takes a non-const buffer. Its byte length is the count of
    // units times two, so a name "a\0b" is six bytes and keeps its NUL.
    std::wstring units = name;
    const auto bytes = static_cast<USHORT>(units.size() * sizeof(wchar_t));
    UNICODE_STRING object_name{bytes, bytes, units.data()};
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof attributes;
    // The name is resolved relative to the parent handle, not as a full path.
    attributes.RootDirectory = parent.get();
    attributes.ObjectName = &object_name;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    HANDLE key = nullptr;
    if (const LONG status = ntdll_function<NtCreateKey>("NtCreateKey")(&key, KEY_ALL_ACCESS, &attributes, 0,
                                                                       nullptr, 0, nullptr);
        status < 0) {
        setup_failed("cannot create the registry key", path + L"\\" + name,
                     static_cast<unsigned long>(status));
    }
    return static_cast<HKEY>(key);
}

} // namespace

void create_key_with_raw_name(HKEY root, const std::wstring& path, const std::wstring& name) {
    // The handle is only needed to create the key; it closes when key goes out of scope.
    unique_hkey key(raw_named_key(root, path, name));
}

void delete_key_with_raw_name(HKEY root, const std::wstring& path, const std::wstring& name) {
    using NtDeleteKey = LONG(NTAPI*)(HANDLE);
    // Opens the key, or creates it when it is absent, before deleting it, so a missing key is made
    // and then removed.
    unique_hkey key(raw_named_key(root, path, name));
    ntdll_function<NtDeleteKey>("NtDeleteKey")(key.get());
}

ProcessOutput run_process(const std::wstring& command_line) {
    platform::ProcessStart start;
    start.command_line = command_line;
    // Any result other than captured output aborts the test program, whatever its reason.
    auto run = platform::run_captured(start, std::nullopt);
    auto* output = std::get_if<platform::CapturedOutput>(&run);
    if (output == nullptr) {
        std::fprintf(stderr, "cannot run %s\n", platform::from_wide(command_line).c_str());
        std::abort();
    }
    return {output->exit_code, std::move(output->out), std::move(output->err)};
}

} // namespace pimbel::testing
