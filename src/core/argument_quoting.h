// Command-line arguments for Windows programs, which split their command line the way
// CommandLineToArgvW does.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::core {

// One argument as CommandLineToArgvW reads it back: quoted when empty or holding a blank or a tab,
// backslashes before a quotation mark (or the closing mark) doubled, quotation marks escaped.
std::string quote_argument(std::string_view arg);

} // namespace pimbel::core
