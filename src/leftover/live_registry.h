// The live registry as a RegistryTree: keys opened for reading without a view flag, so the 32-bit
// tree is reached through its WOW6432Node name, and level by level without following registry links.
// Failures, and keys reached through a link, read as keys that cannot be opened.
#pragma once

#include "leftover/registry_tree.h"

namespace pimbel::leftover {

class LiveRegistry final : public RegistryTree {
public:
    std::optional<std::vector<std::string>> subkey_names(Hive hive, std::string_view path) const override;
};

} // namespace pimbel::leftover
