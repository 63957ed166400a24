// One program that Windows starts at logon, as the startup manager lists it, and its JSON form.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::startup {

struct StartupItem {
    std::string id;
    std::string name;
    std::string command;
    std::string source;
    std::string publisher;
    std::string impact;
    bool enabled = true;
    std::string location;
};

core::Json to_json(const StartupItem& item);

} // namespace pimbel::startup
