// The gate every file-system deletion passes, judged on the canonical path against the roots,
// drives and user folders of the moment. Never fails on its own: every outcome is a pass or a
// refusal text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "force/deletion_rules.h"

namespace pimbel::force {

// Program Files, Program Files (x86), ProgramData, the user's Local and Roaming AppData folders and
// "Low" inside Local, in this order, where the system records them (the environment variable only
// when the system has no location for one), read afresh on every call. A root that is not fully
// qualified, or that is a drive or share root, is left out.
std::vector<std::string> allowed_roots();

// "A:\" to "Z:\" in letter order, those the system reports as fixed drives right now.
std::vector<std::string> fixed_drive_roots();

// The Program Files roots and their Common Files folders of the moment, each canonical; those that
// are not set or cannot be canonicalised are left out.
std::vector<std::string> program_files_folders();

// The roots, drives and user folders (profile, Desktop, Documents, Downloads, Music, Pictures,
// Videos, Favorites, Saved Games, OneDrive) and the Program Files folders of the moment, each
// canonical; those that cannot be canonicalised are left out.
PolicyRoots current_policy_roots();

// Canonicalises root; a root that cannot be canonicalised contains nothing.
bool is_inside_root(std::string_view canonical_path, std::string_view root);

// The policy over a fully-qualified path both as resolved (`canonical`, its final path) and as given
// (made full, links not resolved): a protected folder reached through a link stays protected, and a
// link to one is refused too.
PathVerdict check_path_as_given_and_resolved(std::string_view path, std::string_view canonical);

// Refuses a path that is not fully qualified, canonicalises it ("无法解析路径：" + system error text
// when that fails), then judges it as given and as resolved. Give it the path as recorded, never a
// form resolved beforehand: "C:" must be refused, not judged as the current folder, and
// "C:\Windows\Installer" must be refused even where it is a junction to another drive.
PathVerdict check_deletable_path(std::string_view path);

} // namespace pimbel::force
