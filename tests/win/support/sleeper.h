// Copies of the sleeping helper started from chosen paths, for tests that find and end processes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/unique_handle.h"

namespace pimbel::testing {

struct Started {
    std::wstring path;
    platform::unique_handle process;
    DWORD pid = 0;
};

// Copies sleeper.exe to `path` and starts it there; a failure fails the running test and answers an
// empty Started.
Started start(const std::wstring& path);

bool has_exited(const Started& s);

// Waits (up to five seconds) until `count` processes run from `folder`: a new process shows its image
// name only once it has been set up.
void wait_until_listed(const std::string& folder, std::size_t count);

// Ends a copy that is still running (tests end their own helpers on the way out).
void stop(Started& s);

} // namespace pimbel::testing
