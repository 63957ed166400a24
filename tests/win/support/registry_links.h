// Registry symbolic links for tests: made and removed as the links themselves, so a test's clean-up
// never deletes through one (the tree deletions by name follow links into their targets).
#pragma once

#include <windows.h>

#include <string>

namespace pimbel::testing {

// Creates the link key `path` below `root` pointing at the existing key `target` below `target_root`
// (its kernel name, as the system stores it). Aborts when the link cannot be made.
void make_registry_link(HKEY root, const std::wstring& path, HKEY target_root, const std::wstring& target);

// Deletes the link key itself; nothing happens when there is none.
void remove_registry_link(HKEY root, const std::wstring& path);

// True when `path` below `root` exists as a link key.
bool registry_link_exists(HKEY root, const std::wstring& path);

} // namespace pimbel::testing
