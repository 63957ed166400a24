// What Windows Installer says about an advertised shortcut: the descriptor it holds, read by the
// installer itself, then the state and file of the component it starts. Never fails: what cannot be
// read is AdvertisedState::unknown.
#pragma once

#include <string>

#include "leftover/shortcut_target.h"

namespace pimbel::leftover {

AdvertisedTarget resolve_advertised_shortcut(const std::wstring& shortcut);

} // namespace pimbel::leftover
