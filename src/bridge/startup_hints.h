// The program hints the startup manager attributes publishers with, copied out of the program cache
// under its lock. A poisoned lock throws PoisonedLock.
#pragma once

#include <vector>

#include "bridge/app_state.h"
#include "startup/attribution.h"

namespace pimbel::bridge {

// (install location, publisher) of every cached program that knows both; empty before the first scan.
std::vector<startup::ProgramHint> startup_hints(AppState& state);

} // namespace pimbel::bridge
