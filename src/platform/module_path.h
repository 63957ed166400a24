// The full path of the running executable. Failure answers the system error code.
#pragma once

#include <string>

#include "platform/result.h"

namespace pimbel::platform {

// The path, or the error code of GetModuleFileNameW.
Result<std::wstring> executable_path();

} // namespace pimbel::platform
