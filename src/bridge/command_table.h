// The product's command table: every command the page can call, one row each.
//
// Where a command's body lives: in the commands.h of the subsystem whose work it is (store/,
// system/, uninstall/, and so on), as a function of plain arguments with its effects passed in (a
// Launcher, a program lookup); a body that works on the shared caches of AppState lives in bridge/
// (program_commands.h, size_icon_commands.h) with its Windows work passed in. A row converts the
// arguments, hands the body what it needs from the context (the cached program, the system's
// launcher) and decides nothing of its own.
#pragma once

#include "bridge/command_row.h"

namespace pimbel::bridge {

const CommandTable& command_table();

} // namespace pimbel::bridge
