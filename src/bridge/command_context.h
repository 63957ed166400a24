// What every command body receives besides its arguments: the shared application state, and the
// board of work that must outlive its page where the transport keeps one.
#pragma once

#include "bridge/app_state.h"
#include "bridge/work_board.h"

namespace pimbel::bridge {

struct CommandContext {
    AppState& state;
    WorkBoard* work = nullptr;
};

} // namespace pimbel::bridge
