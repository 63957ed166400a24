// The forced removal on the live machine: the preview of a freshly built plan, and its execution
// step by step. Only a refused plan fails the execution; every step reports its own outcome.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "force/force_records.h"
#include "inventory/installed_program.h"

namespace pimbel::force {

struct FolderDeletion {
    bool removed = false;
    std::string error;         // why the folder is still there
    std::uint64_t freedKb = 0; // measured before deleting; 0 unless removed
};

struct KeyDeletion {
    bool removed = false;
    std::string error;
};

// Up to three rounds with pauses of 250, 500 and 750 ms after failed ones; a folder that no longer
// exists counts as removed. What went before a failure stays gone.
FolderDeletion delete_install_folder(std::string_view folder);

// The entry's key below the tag's Uninstall key, with all its values and subkeys.
KeyDeletion delete_uninstall_key(std::string_view tag, std::string_view subkey);

// A refused plan answers only `blocked`.
ForcePreview preview_force_uninstall(const inventory::InstalledProgram& program,
                                     const std::vector<inventory::InstalledProgram>& all);

// Throws CommandError with the refusal when no plan can be made; nothing is touched then.
ForceResult force_uninstall(const inventory::InstalledProgram& program,
                            const std::vector<inventory::InstalledProgram>& all, bool killProcesses,
                            bool deleteDirectory, bool deleteRegistry);

} // namespace pimbel::force
