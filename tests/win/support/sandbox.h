// Guards and tools for tests that change the machine: they run only inside Wine's sandbox.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::testing {

// Aborts the test program unless it runs under Wine. Call before writing the registry or deleting
// files.
void require_wine();

// Aborts unless it runs under Wine in a sealed prefix: C: is the only drive and the profile's
// folders are real folders, not links into the host. Call before scanning drives or the profile.
void require_sealed_prefix();

// Ends the test program with what failed in a test's set-up, its subject and the error code: a set-up
// that cannot be made would only make the test's verdict meaningless.
[[noreturn]] void setup_failed(const char* what, const std::wstring& subject, unsigned long code);

// A variable of the test program's environment; "C:\missing" when it is not set, so that a path
// made from it never lands at the root of a drive.
std::string env(std::string_view name);
std::wstring wide_env(std::string_view name);

// UTF-8 of a wide text.
std::string utf8(const std::wstring& text);

// The folder of the running test executable, where the product executables are built too.
std::wstring exe_folder();

// Deletes a whole registry key (no error when it is missing).
void delete_key_tree(HKEY root, const std::wstring& path);

// Creates a key and writes one value of any type with exact bytes.
void set_value(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type,
               const std::vector<std::uint8_t>& bytes);
void set_string(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& text,
                DWORD type = REG_SZ);
void set_dword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value);

// Creates the subkey `name` below the key at `path`, the name taken with its exact length, so it may
// hold a NUL, which the W functions cannot express.
// Deletes it again (the tree deletions by name cannot reach it).
void create_key_with_raw_name(HKEY root, const std::wstring& path, const std::wstring& name);
void delete_key_with_raw_name(HKEY root, const std::wstring& path, const std::wstring& name);

struct ProcessOutput {
    DWORD exit_code = 0;
    std::string out; // raw bytes of standard output
    std::string err; // raw bytes of standard error
};

// Starts a program with its output captured and waits for it.
ProcessOutput run_process(const std::wstring& command_line);

} // namespace pimbel::testing
