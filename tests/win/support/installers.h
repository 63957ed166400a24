// The real NSIS installers of tests/fixtures/installers (built beside the tests): installing one
// silently into the test prefix. See fixtures.sh there for what each program leaves behind.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::testing {

// "pause", "leftovers" or "farewell": from an "installers" folder beside the test when there is
// one, otherwise from the build folder through Wine's Z: drive.
std::wstring installer_path(std::string_view name);

// Runs the installer silently and waits for it; a failure aborts the test program.
void install_fixture(std::string_view name);

} // namespace pimbel::testing
