// The registry half of a program's leftover scan: vendor and product keys below the three Software
// trees whose names match the program. Only reads; keys that cannot be opened are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "leftover/leftover_item.h"
#include "leftover/registry_tree.h"

namespace pimbel::leftover {

class OtherPrograms;

// Below each root, a matching product key of a vendor, or the vendor key itself when none of its
// subkeys matches; vendor names in REGISTRY_SKIP_NAMES or shorter than 3 bytes are not searched.
// Items come in root, vendor and product order. With others, what another installed program claims
// is left out, and a vendor key holding another program's data is never offered whole.
std::vector<LeftoverItem> scan_registry_leftovers(const RegistryTree& tree,
                                                  const std::vector<std::string>& keys,
                                                  const OtherPrograms* others = nullptr);

// Subkeys at every depth below the key, which itself is not counted; a subkey that cannot be opened
// counts once, and a key that cannot be opened counts 0.
std::uint64_t count_subkeys(const RegistryTree& tree, Hive hive, std::string_view path);

} // namespace pimbel::leftover
