// Native calls that the Win32 API does not offer, for tests that build what the product must
// survive; a missing export aborts the test.
#pragma once

#include <windows.h>

#include <cstdlib>

namespace pimbel::testing {

template <typename Function> Function ntdll_function(const char* name) {
    const auto function = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
    if (function == nullptr) {
        std::abort();
    }
    return function;
}

} // namespace pimbel::testing
