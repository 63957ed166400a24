// The account the process runs as, in the string form of its SID ("S-1-5-21-…").
#pragma once

#include <string>

namespace pimbel::platform {

// Empty when the process token cannot tell.
std::wstring current_user_sid();

} // namespace pimbel::platform
