// The forced removal on the live machine: the preview of a freshly built plan, and its execution
// step by step. Only a refused plan fails the execution; every step reports its own outcome.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "force/force_records.h"
#include "inventory/installed_program.h"

namespace pimbel::force {

struct FolderDeletion {
    bool removed = false;
    std::string error;          // why the folder is still there
    std::uint64_t freedKb = 0;  // measured before deleting; 0 unless removed
    bool permanentOnly = false; // untouched: it can only be deleted for good
};

// Takes the Uninstall entry's key `subkey` below the opened Uninstall key (`hive` "HKLM" or "HKCU",
// `path` the entry's key path below it); answers 0 or the system error code.
using KeyRemover = std::function<std::uint32_t(HKEY uninstall, const std::wstring& subkey,
                                               std::string_view hive, std::string_view path)>;

// How the folder and the entry leave the machine: deleted for good where a part is empty, or moved
// aside by the caller's functions. Before anything is touched, `folder_has_place` and `key_has_place`
// (where given) say whether each part can be moved aside; a part that cannot stops the whole removal
// untouched, so the user decides whether it goes for good.
struct Disposal {
    std::function<FolderDeletion(std::string_view folder)> folder;
    KeyRemover key;
    std::function<bool(std::string_view folder)> folder_has_place;
    std::function<bool()> key_has_place;
};

struct KeyDeletion {
    bool removed = false;
    std::string error;
};

// Up to three rounds with pauses of 250, 500 and 750 ms after failed ones; a folder that no longer
// exists counts as removed. What went before a failure stays gone.
FolderDeletion delete_install_folder(std::string_view folder);

// The entry's key below the tag's Uninstall key, with all its values and subkeys.
KeyDeletion delete_uninstall_key(std::string_view tag, std::string_view subkey,
                                 const KeyRemover& remover = {});

// A refused plan answers only `blocked`.
ForcePreview preview_force_uninstall(const inventory::InstalledProgram& program,
                                     const std::vector<inventory::InstalledProgram>& all);

// Throws CommandError with the refusal when no plan can be made; nothing is touched then. A part the
// disposal has no place for answers `permanentOnly` with those parts in `permanentItems`, and
// nothing is touched either: no process ended, no file or key moved.
ForceResult force_uninstall(const inventory::InstalledProgram& program,
                            const std::vector<inventory::InstalledProgram>& all, bool killProcesses,
                            bool deleteDirectory, bool deleteRegistry, const Disposal& disposal = {});

} // namespace pimbel::force
