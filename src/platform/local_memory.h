// Owner for memory the system hands out from the local heap (the text FormatMessageW allocates,
// the array CommandLineToArgvW answers); LocalFree releases it.
#pragma once

#include <windows.h>

#include "platform/unique_handle.h"

namespace pimbel::platform {

// unique_hlocal_ptr<wchar_t*> for a text, unique_hlocal_ptr<wchar_t**> for an array of them.
template <typename Pointer> using unique_hlocal_ptr = unique_any<null_handle_traits<Pointer, &LocalFree>>;

} // namespace pimbel::platform
