// Holds the file named by its argument open without letting anyone delete it, as a running program
// holds its files, until it is ended (or after two minutes, so a failed run never leaves it for long).
#include <windows.h>

#include <shellapi.h>

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) {
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    Sleep(120000);
    CloseHandle(file);
    return 0;
}
