// Dead shortcuts: .lnk files on the desktops and in the Start menus whose target is gone from a drive
// that is present. Only reads; unreadable folders and shortcuts are skipped.
#pragma once

#include <vector>

#include "leftover/leftover_item.h"

namespace pimbel::leftover {

// The user's desktop, the user's and the shared Start-menu programs, then the shared desktop, each
// walked 4 levels deep; items in folder order, then walk order.
std::vector<LeftoverItem> scan_shortcut_leftovers();

} // namespace pimbel::leftover
