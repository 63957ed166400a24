/*
 * Deletes the whole Uninstall tree in each of the four locations, removing every seeded program.
 */
#include "support/uninstall_keys.h"

#include "support/sandbox.h"

namespace pimbel::testing {

void clear_uninstall_keys() {
    for (const UninstallLocation& l : {hklm64, hklm32, hkcu, hkcu32}) {
        delete_key_tree(l.root, l.path);
    }
}

} // namespace pimbel::testing
