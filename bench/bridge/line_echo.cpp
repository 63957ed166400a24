// The reference for the bridge benchmark: answers each input line with the same line, through the
// same kind of pipe reads and writes as the devhost, without any parsing or dispatching.
#include <windows.h>

#include <string>
#include <vector>

int wmain() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    std::vector<char> buffer(1 << 16);
    std::string pending;
    DWORD got = 0;
    while (ReadFile(input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        pending.append(buffer.data(), got);
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            DWORD written = 0;
            if (!WriteFile(output, pending.data(), static_cast<DWORD>(end + 1), &written, nullptr)) {
                return 1;
            }
            pending.erase(0, end + 1);
        }
    }
    return 0;
}
