// The one text for operating-system error codes that every message uses: the system's message
// followed by " (os error N)", or a fixed fallback when the system has no message for the code.
#pragma once

#include <cstdint>
#include <string>

namespace pimbel::platform {

// A failure as the user reads it: the system's code (0 for a failure that has none of its own) and
// its text.
struct SystemError {
    std::uint32_t code = 0;
    std::string text;
};

// The code with system_error_text(code).
SystemError system_error(std::uint32_t code);

std::string system_error_text(std::uint32_t code);

// The text of GetLastError() as it stands now.
std::string last_error_text();

// GetLastError(), never 0: a failed call that left no code reads as ERROR_INVALID_FUNCTION, so a
// failure can never pass for success.
std::uint32_t last_error_code();

} // namespace pimbel::platform
