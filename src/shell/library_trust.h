// Whether an access list keeps standard users from changing a file or folder: the rule an elevated
// run applies to every file and folder of a runtime library before loading it. Pure over the list as
// read; anything unreadable counts as writable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pimbel::shell {

struct AccessEntry {
    bool allows = true;        // an access-allowed entry (denials only take rights away)
    bool inherit_only = false; // applies to children only, not to the object itself
    std::uint32_t mask = 0;
    std::string sid; // "S-1-5-32-544"
};

struct AccessList {
    std::string owner_sid;
    // None when the object has no access list at all, which lets everyone in.
    std::optional<std::vector<AccessEntry>> entries;
};

// True when only the system, the administrators, the installer service and `own_sid` (the account
// the program runs as) own the object or may change it.
bool only_administrators_can_change(const AccessList& list, const std::string& own_sid);

} // namespace pimbel::shell
