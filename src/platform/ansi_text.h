// Text in the system's ANSI code page (what a shell of an older or non-Unicode era wrote into a file)
// as UTF-8. Fails as none, never with a substitute character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimbel::platform {

// None when the bytes are not valid in the ANSI code page, so a misread name never stands for
// another file.
std::optional<std::string> ansi_to_utf8(std::string_view bytes);

} // namespace pimbel::platform
