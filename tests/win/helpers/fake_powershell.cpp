// Stands in for powershell.exe in the test prefix. The folder named by PIMBEL_FAKE_POWERSHELL
// steers it: it writes its process id to pid.txt, its raw command line to command_line.txt and its
// arguments (after its own path, each followed by a NUL) to arguments.bin, copies stdout.bin and stderr.bin
// to its outputs, sleeps for the milliseconds in sleep.txt ("forever" for good, "event:NAME" until the
// test sets that event, at most a minute) and exits with the code in exit.txt.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring folder;

std::string to_utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    }
    return out;
}

bool read_control(const wchar_t* name, std::string& bytes) {
    HANDLE file = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    const bool ok =
        bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    CloseHandle(file);
    return ok;
}

void write_control(const wchar_t* name, const std::string& bytes) {
    HANDLE file =
        CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void copy_to(const wchar_t* name, DWORD stream) {
    std::string bytes;
    if (read_control(name, bytes)) {
        DWORD written = 0;
        WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

} // namespace

int main() {
    wchar_t buffer[4096];
    const DWORD length = GetEnvironmentVariableW(L"PIMBEL_FAKE_POWERSHELL", buffer, 4096);
    if (length == 0 || length >= 4096) {
        return 97;
    }
    folder.assign(buffer, length);

    write_control(L"command_line.txt", to_utf8(GetCommandLineW()));
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::string arguments;
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        arguments += to_utf8(argv[i]);
        arguments.push_back('\0');
    }
    write_control(L"arguments.bin", arguments);
    // Last, and moved into place whole, so a test that sees the id finds every record complete.
    write_control(L"pid.tmp", std::to_string(GetCurrentProcessId()));
    MoveFileExW((folder + L"\\pid.tmp").c_str(), (folder + L"\\pid.txt").c_str(), MOVEFILE_REPLACE_EXISTING);

    copy_to(L"stdout.bin", STD_OUTPUT_HANDLE);
    copy_to(L"stderr.bin", STD_ERROR_HANDLE);
    std::string text;
    if (read_control(L"sleep.txt", text) && text.starts_with("event:")) {
        const HANDLE gate = OpenEventA(SYNCHRONIZE, FALSE, text.c_str() + 6);
        if (gate != nullptr) {
            WaitForSingleObject(gate, 60000);
            CloseHandle(gate);
        }
    } else if (!text.empty()) {
        Sleep(text == "forever" ? INFINITE : static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10)));
    }
    return read_control(L"exit.txt", text) ? static_cast<int>(std::strtol(text.c_str(), nullptr, 10)) : 0;
}
