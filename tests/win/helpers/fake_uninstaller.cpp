// Stands in for an uninstaller: writes the argument list it received (one UTF-8 line each, after
// its own path) to the file named by PIMBEL_FAKE_LOG, starts the command line in PIMBEL_FAKE_CHILD
// without waiting for it (as uninstallers that hand their work to a copy do; asking to leave its job
// when PIMBEL_FAKE_BREAKAWAY is set), and exits with the code in PIMBEL_FAKE_EXIT. With
// PIMBEL_FAKE_UNINSTALL_EVENT set it first waits (a minute at most) until that named event is set,
// like an uninstaller that takes its time.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>

int main() {
    wchar_t event_name[512];
    if (GetEnvironmentVariableW(L"PIMBEL_FAKE_UNINSTALL_EVENT", event_name, 512) > 0) {
        HANDLE go = CreateEventW(nullptr, TRUE, FALSE, event_name);
        WaitForSingleObject(go, 60000);
        CloseHandle(go);
    }
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    wchar_t log_path[4096];
    if (argv != nullptr && GetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", log_path, 4096) > 0) {
        std::string text;
        for (int i = 1; i < argc; ++i) {
            char buffer[8192];
            const int n =
                WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, buffer, sizeof buffer, nullptr, nullptr);
            text.append(buffer, n > 0 ? n - 1 : 0);
            text.push_back('\n');
        }
        HANDLE file = CreateFileW(log_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    wchar_t child[4096];
    if (GetEnvironmentVariableW(L"PIMBEL_FAKE_CHILD", child, 4096) > 0) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        const DWORD flags =
            GetEnvironmentVariableW(L"PIMBEL_FAKE_BREAKAWAY", nullptr, 0) > 0 ? CREATE_BREAKAWAY_FROM_JOB : 0;
        if (CreateProcessW(nullptr, child, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                           &info)) {
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
    wchar_t code[32];
    const DWORD length = GetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", code, 32);
    return length > 0 ? static_cast<int>(std::wcstoul(code, nullptr, 0)) : 0;
}
