// The gate every file-system deletion passes, judged on the canonical path against the roots and
// drives of the moment. Never fails on its own: every outcome is a pass or a refusal text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "force/deletion_rules.h"

namespace pimbel::force {

// %ProgramFiles%, %ProgramFiles(x86)%, %ProgramData%, %LOCALAPPDATA%, %APPDATA% and %LOCALAPPDATA%\Low,
// each when its variable is set, valid Unicode and not empty; read afresh on every call.
std::vector<std::string> allowed_roots();

// "A:\" to "Z:\" in letter order, those the system reports as fixed drives right now.
std::vector<std::string> fixed_drive_roots();

// Canonicalises root; a root that cannot be canonicalised contains nothing.
bool is_inside_root(std::string_view canonical_path, std::string_view root);

// Canonicalises the path ("无法解析路径：" + system error text when that fails), then applies
// check_canonical_path.
PathVerdict check_deletable_path(std::string_view path);

} // namespace pimbel::force
