// What every command body receives besides its arguments: the shared application state.
#pragma once

#include "bridge/app_state.h"

namespace pimbel::bridge {

struct CommandContext {
    AppState& state;
};

} // namespace pimbel::bridge
