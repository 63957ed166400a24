// Holds the file named by its first argument open without letting anyone delete it, as a running
// program holds its files, and then signals the event named by its second argument. It stays until
// it is ended (or for two minutes, so a failed run never leaves it behind for long).
#include <windows.h>

#include <shellapi.h>

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3) {
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (file == INVALID_HANDLE_VALUE || held == nullptr) {
        return 1;
    }
    SetEvent(held);
    Sleep(120000);
    CloseHandle(file);
    return 0;
}
