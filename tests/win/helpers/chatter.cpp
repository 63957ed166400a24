// A console child for the process-start tests: `chatter [-stdin] OUT ERR SLEEP_MS EXIT [MARKER]`.
// With -stdin it first reads its standard input and writes "stdin:eof" (nothing to read) or
// "stdin:data" on a line of standard output. Then it writes OUT bytes 'o' and ERR bytes 'e' in
// alternating 4 KiB pieces to standard output and error, sleeps, creates the MARKER file when one
// is named, and exits with EXIT. SLEEP_MS written `event:NAME` waits instead until the test sets
// the named event (at most a minute), so a test decides when the child may finish.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

void write_some(HANDLE to, char byte, unsigned long& left) {
    const std::string piece(left < 4096 ? left : 4096, byte);
    DWORD written = 0;
    if (!piece.empty()) {
        WriteFile(to, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr);
    }
    left -= static_cast<unsigned long>(piece.size());
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool probe = argv != nullptr && argc > 1 && std::wstring(argv[1]) == L"-stdin";
    if (probe) {
        ++argv;
        --argc;
    }
    if (argv == nullptr || argc < 5) {
        return 2;
    }
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (probe) {
        char byte = 0;
        DWORD got = 0;
        const bool data = ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0;
        const std::string state = data ? "stdin:data\n" : "stdin:eof\n";
        WriteFile(output, state.data(), static_cast<DWORD>(state.size()), &written, nullptr);
    }
    unsigned long out = std::wcstoul(argv[1], nullptr, 10);
    unsigned long err = std::wcstoul(argv[2], nullptr, 10);
    while (out > 0 || err > 0) {
        write_some(output, 'o', out);
        write_some(error, 'e', err);
    }
    const std::wstring pause = argv[3];
    if (pause.starts_with(L"event:")) {
        const HANDLE gate = OpenEventW(SYNCHRONIZE, FALSE, pause.c_str() + 6);
        if (gate == nullptr) {
            return 3;
        }
        WaitForSingleObject(gate, 60000);
        CloseHandle(gate);
    } else {
        Sleep(std::wcstoul(argv[3], nullptr, 10));
    }
    if (argc > 5) {
        CloseHandle(CreateFileW(argv[5], GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
    }
    return static_cast<int>(std::wcstoul(argv[4], nullptr, 0));
}
