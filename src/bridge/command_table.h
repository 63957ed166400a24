// The product's command table: every command the page can call, one row each.
#pragma once

#include "bridge/command_row.h"

namespace pimbel::bridge {

const CommandTable& command_table();

} // namespace pimbel::bridge
