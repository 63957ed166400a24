#include "shell/library_trust.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pimbel::shell {

namespace {

// Local system, the administrators group, and the installer service that owns system files.
constexpr std::array<std::string_view, 3> administrator_sids = {
    "S-1-5-18",
    "S-1-5-32-544",
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
};

// Every right that changes the object, its contents, its access list or its owner:
// FILE_WRITE_DATA/FILE_ADD_FILE, FILE_APPEND_DATA/FILE_ADD_SUBDIRECTORY, FILE_WRITE_EA,
// FILE_DELETE_CHILD, FILE_WRITE_ATTRIBUTES, DELETE, WRITE_DAC, WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE
// and MAXIMUM_ALLOWED.
constexpr std::uint32_t changing_rights = 0x0002 | 0x0004 | 0x0010 | 0x0040 | 0x0100 | 0x00010000 |
                                          0x00040000 | 0x00080000 | 0x10000000 | 0x40000000 | 0x02000000;

bool trusted(const std::string& sid, const std::string& own_sid) {
    return (!own_sid.empty() && sid == own_sid) ||
           std::find(administrator_sids.begin(), administrator_sids.end(), sid) != administrator_sids.end();
}

} // namespace

bool only_administrators_can_change(const AccessList& list, const std::string& own_sid) {
    if (!list.entries || !trusted(list.owner_sid, own_sid)) {
        return false; // an owner may rewrite the access list at will
    }
    return std::none_of(list.entries->begin(), list.entries->end(), [&](const AccessEntry& entry) {
        return entry.allows && !entry.inherit_only && (entry.mask & changing_rights) != 0 &&
               !trusted(entry.sid, own_sid);
    });
}

} // namespace pimbel::shell
