// A registry key's last-write time, read and set. The registry functions only read it; setting it
// takes the native NtSetInformationKey (KeyWriteTimeInformation). Failures answer the system error
// code; a system without the native call, or one that does not implement it, answers
// ERROR_CALL_NOT_IMPLEMENTED.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/result.h"

namespace pimbel::platform {

// The key's last-write time as a FILETIME value.
Result<std::uint64_t> key_write_time(HKEY key);

// Sets the key's last-write time (a FILETIME value). Writing anything below or in the key afterwards
// moves it again, so it is set last.
Result<void> set_key_write_time(HKEY key, std::uint64_t filetime);

} // namespace pimbel::platform
