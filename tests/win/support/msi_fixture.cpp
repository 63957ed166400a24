/*
 * Runs msiexec from the system folder, either to install a package found beside the test or
 * through Z:, or to remove a product by its code. Each run waits up to three minutes, and a failed
 * start, a timeout or a non-zero exit aborts the test program.
 */
#include "support/msi_fixture.h"

#include <windows.h>

#include <msi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/process_start.h"
#include "platform/wide.h"
#include "support/sandbox.h"

namespace pimbel::testing {

namespace {

void run_msiexec(const std::wstring& arguments) {
    require_wine();
    // The first call answers the size including its NUL; the second answers the length without it,
    // so the resize drops the NUL.
    std::wstring system(GetSystemDirectoryW(nullptr, 0), L'\0');
    system.resize(GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size())));
    platform::ProcessStart start;
    start.application = system + L"\\msiexec.exe";
    // The program name opens the command line because it becomes the child's first argument.
    start.command_line = L"msiexec.exe " + arguments;
    auto started = platform::start_process(start);
    DWORD code = 1;
    if (auto* process = started ? &*started : nullptr) {
        WaitForSingleObject(process->process.get(), 180000);
        GetExitCodeProcess(process->process.get(), &code);
    }
    if (code != 0) {
        std::fprintf(stderr, "msiexec %s failed (exit code or error %lu)\n",
                     platform::from_wide(arguments).c_str(), code);
        std::abort();
    }
}

} // namespace

std::wstring msi_fixture_path(std::string_view name) {
    const std::wstring beside = exe_folder() + L"\\installers\\" + platform::to_wide(name) + L"-setup.msi";
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return beside;
    }
    std::string path = std::string("Z:") + PIMBEL_INSTALLERS_DIR + "/" + std::string(name) + "-setup.msi";
    std::replace(path.begin(), path.end(), '/', '\\');
    return platform::to_wide(path);
}

void install_msi_fixture(std::string_view name) {
    run_msiexec(L"/i \"" + msi_fixture_path(name) + L"\" /qn");
}

void remove_msi_product(const std::wstring& product_code) {
    // An unknown state means the product is not installed; any other state, advertised included,
    // goes on to /x.
    if (MsiQueryProductStateW(product_code.c_str()) == INSTALLSTATE_UNKNOWN) {
        return;
    }
    run_msiexec(L"/x " + product_code + L" /qn");
}

} // namespace pimbel::testing
