// The checked plan of a forced removal: which install folder and which Uninstall key may go, with the
// notes about skipped steps, or the one refusal that stops it before anything is touched. The file
// system is reached through an injected environment, so the rules run anywhere.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "force/deletion_rules.h"
#include "inventory/installed_program.h"

namespace pimbel::force {

struct RegistryTarget {
    std::string tag;    // a SourceTag
    std::string subkey; // the entry's key name below that location's Uninstall key
};

struct ForcePlan {
    std::optional<std::string> folder; // canonical install folder, display form (no "\\?\")
    // The install folder as registered, with the folder target: what the checked removal is given,
    // so it judges the path as given and not only a form resolved in advance.
    std::optional<std::string> recorded_folder;
    std::optional<RegistryTarget> registry;
    std::vector<std::string> notes; // in the order they were added
};

struct ForcePlanOutcome {
    ForcePlan plan;
    std::string refusal; // not empty: no plan, and nothing may be touched
    bool refused() const { return !refusal.empty(); }
};

// A canonical path, or the system error text of the failure to get one.
struct Canonical {
    std::optional<std::string> path;
    std::string error;
};

struct PlanEnvironment {
    std::function<bool(std::string_view path)> is_existing_directory; // links followed
    std::function<Canonical(std::string_view path)> canonicalise;
    std::function<PathVerdict(std::string_view path)> check_deletable_path;
    // This executable's canonical path; none when it cannot be had (the self test is then skipped).
    std::function<std::optional<std::string>()> own_executable;
};

ForcePlanOutcome build_force_plan(const inventory::InstalledProgram& program, bool deleteDirectory,
                                  bool deleteRegistry, const std::vector<inventory::InstalledProgram>& all,
                                  const PlanEnvironment& environment);

// Names of the other programs registered with the folder or below it, each once, sorted by bytes:
// deleting the folder deletes them too. `folder` is the canonical folder in display form, `recorded`
// the location as the program registered it; a location is compared with both. The program itself
// (by id) is not among them.
std::vector<std::string> shared_programs(const inventory::InstalledProgram& program, std::string_view folder,
                                         std::string_view recorded,
                                         const std::vector<inventory::InstalledProgram>& all);

} // namespace pimbel::force
