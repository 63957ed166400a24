// The failure of a command body: one complete Chinese sentence, shown to the user as it stands.
// Whatever answers the page passes the text on unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace pimbel::core {

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace pimbel::core
