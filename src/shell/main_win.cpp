// Entry point of PimbelClean.exe: the dump mode, or the desktop application.
#include <windows.h>

#include <shellapi.h>

#include <string_view>

#include "platform/local_memory.h"
#include "shell/app.h"
#include "shell/dump_mode.h"

namespace {

// Splits the process's own command line the way the shell does and looks for the exact option
// after the program path; a failed split counts as no option.
bool has_dump_option() {
    int argc = 0;
    const pimbel::platform::unique_hlocal_ptr<wchar_t**> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv) {
        return false;
    }
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        if (std::wstring_view(argv.get()[i]) == L"--dump-programs") {
            found = true;
        }
    }
    return found;
}

} // namespace

// The dump mode wins whenever the option appears, and its return value becomes the process's exit
// code.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (has_dump_option()) {
        return pimbel::shell::run_dump_mode();
    }
    return pimbel::shell::run_app();
}
