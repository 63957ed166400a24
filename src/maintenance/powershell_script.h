// The PowerShell scripts of the maintenance commands and the one way texts enter them: as a
// single-quoted literal that no character of the text can end.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::maintenance {

// Makes PowerShell write its outputs as UTF-8; every script starts with it.
inline constexpr std::string_view utf8_prefix =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; $OutputEncoding=[Text.Encoding]::UTF8; ";

// The text in single quotes. PowerShell ends a single-quoted string at any of U+0027, U+2018,
// U+2019, U+201A and U+201B, and reads each of them doubled as one character, so all five are doubled.
std::string quote_literal(std::string_view text);

std::string restore_point_script(std::string_view description);

// Fetches the endpoint and writes the response body to standard output as UTF-8.
std::string update_script(std::string_view endpoint);

} // namespace pimbel::maintenance
