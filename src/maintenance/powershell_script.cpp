/*
 * Builds the maintenance scripts by joining fixed PowerShell text with caller text. Caller text
 * enters only through quote_literal, after the UTF-8 prefix.
 */
#include "maintenance/powershell_script.h"

#include <array>

namespace pimbel::maintenance {

namespace {

// U+0027 and the four typographic single quotes PowerShell treats alike, in UTF-8.
constexpr std::array<std::string_view, 5> single_quotes = {"'", "\u2018", "\u2019", "\u201A", "\u201B"};

} // namespace

// Each position is checked for all five quotes before a single byte is copied. A typographic quote
// is three bytes in UTF-8, so a match moves pos past the whole sequence. "it's" becomes "'it''s'".
std::string quote_literal(std::string_view text) {
    std::string quoted = "'";
    std::size_t pos = 0;
    while (pos < text.size()) {
        bool doubled = false;
        for (const std::string_view quote : single_quotes) {
            if (text.substr(pos).starts_with(quote)) {
                quoted.append(quote).append(quote);
                pos += quote.size();
                doubled = true;
                break;
            }
        }
        if (!doubled) {
            quoted.push_back(text[pos++]);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

// Only the description comes from the caller, and it is quoted; the rest of the script is fixed.
std::string restore_point_script(std::string_view description) {
    return std::string(utf8_prefix) + "Checkpoint-Computer -Description " + quote_literal(description) +
           " -RestorePointType MODIFY_SETTINGS";
}

// Setting Stop makes a failed request a terminating error rather than a warning followed by empty
// output. The body is read as raw bytes and decoded as UTF-8, whatever charset the response
// declares.
std::string update_script(std::string_view endpoint) {
    return std::string(utf8_prefix) +
           "$ErrorActionPreference='Stop'; "
           "[Net.ServicePointManager]::SecurityProtocol=[Net.SecurityProtocolType]::Tls12; "
           "$r=Invoke-WebRequest -Uri " +
           quote_literal(endpoint) +
           " -TimeoutSec 15 -UseBasicParsing; $bytes=$r.RawContentStream.ToArray(); "
           "[Text.Encoding]::UTF8.GetString($bytes)";
}

} // namespace pimbel::maintenance
