// Copies of the sleeping helper started from chosen paths, for tests that find and end processes.
#pragma once

#include <windows.h>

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

// Ends a copy that is still running (tests end their own helpers on the way out).
void stop(Started& s);

} // namespace pimbel::testing
