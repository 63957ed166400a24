// The registry as the leftover scan reads it: named keys below two hives. The scan runs the same over
// the live registry and over an in-memory tree; a key that cannot be opened simply has no names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::leftover {

enum class Hive { current_user, local_machine };

class RegistryTree {
public:
    virtual ~RegistryTree() = default;

    // The names of the key's subkeys in enumeration order, leaving out names that cannot be read and
    // subkeys that are registry links; none when the key at `path` (below the hive, parts joined by
    // "\") cannot be opened for reading, or is a link, or is reached through one. So a scan never
    // walks into a link, counts one or reports a key whose path runs through one.
    virtual std::optional<std::vector<std::string>> subkey_names(Hive hive, std::string_view path) const = 0;
};

} // namespace pimbel::leftover
