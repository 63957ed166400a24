// The Launcher that really starts processes, calls the shell and ends the process.
#pragma once

#include "system/launcher.h"

namespace pimbel::system {

Launcher& system_launcher();

} // namespace pimbel::system
