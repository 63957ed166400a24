/*
 * Finds an NSIS installer by name and runs it silently with /S, waiting up to two minutes; a
 * failed start, a timeout or a non-zero exit ends the test program.
 */
#include "support/installers.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/process_start.h"
#include "platform/wide.h"
#include "support/sandbox.h"

namespace pimbel::testing {

std::wstring installer_path(std::string_view name) {
    // A sealed prefix has no Z: drive; its runner copies the installers beside the test.
    const std::wstring beside = exe_folder() + L"\\installers\\" + platform::to_wide(name) + L"-setup.exe";
    // The copy beside the test wins whenever GetFileAttributesW can see it.
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return beside;
    }
    // For example, the name "pause" with an installers folder of /b/inst gives
    // Z:\b\inst\pause-setup.exe once the slashes are turned.
    std::string path = std::string("Z:") + PIMBEL_INSTALLERS_DIR + "/" + std::string(name) + "-setup.exe";
    std::replace(path.begin(), path.end(), '/', '\\');
    return platform::to_wide(path);
}

void install_fixture(std::string_view name) {
    require_wine();
    const std::wstring setup = installer_path(name);
    platform::ProcessStart start;
    start.application = setup;
    start.command_line = L"\"" + setup + L"\" /S";
    auto started = platform::start_process(start);
    // Stays 1 when the start fails, so that case aborts too; after the two-minute timeout the exit
    // code reads as still active, which is also non-zero.
    DWORD code = 1;
    if (auto* process = started ? &*started : nullptr) {
        WaitForSingleObject(process->process.get(), 120000);
        GetExitCodeProcess(process->process.get(), &code);
    }
    if (code != 0) {
        std::fprintf(stderr, "cannot install %s (exit code or error %lu)\n",
                     platform::from_wide(setup).c_str(), code);
        std::abort();
    }
}

} // namespace pimbel::testing
