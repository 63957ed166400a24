// The inventory scan over the four Uninstall locations of the live registry. Never fails: keys and
// values that cannot be read are skipped.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "inventory/entry_rules.h"
#include "inventory/installed_program.h"

namespace pimbel::inventory {

std::vector<InstalledProgram> scan_installed_programs();

void scan_uninstall_view(HKEY root, const std::wstring& key_path, std::string_view tag,
                         std::vector<InstalledProgram>& result, SeenSet& seen);

HKEY root_key_handle(RootKey root);

} // namespace pimbel::inventory
