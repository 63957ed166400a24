// The answers of the forced-removal commands: the preview of a plan and the outcome of each step,
// with their JSON forms (keys in a fixed order). Plain data; nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_fwd.h"
#include "force/process_info.h"

namespace pimbel::force {

struct ForcePreview {
    std::string blocked; // the refusal; when set, every other field is empty
    std::string dir;
    std::vector<ProcessInfo> processes;
    std::string registryKey;
    std::vector<std::string> shared;
    std::vector<std::string> notes;
};

struct ForceResult {
    bool ok = false;
    std::vector<std::string> killed;
    std::vector<std::string> killFailed;
    std::string dir;
    bool dirRemoved = false;
    std::string dirError;
    std::string registryKey;
    bool registryRemoved = false;
    std::string registryError;
    std::uint64_t freedKb = 0;
    std::vector<std::string> notes;
    std::string quarantineId; // the quarantine record holding what was taken; empty when deleted for good
    // Nothing was touched: these parts (the folder, the Uninstall key as displayed) can only be
    // deleted for good, which the user must ask for.
    bool permanentOnly = false;
    std::vector<std::string> permanentItems;
};

core::Json to_json(const ForcePreview& preview);
core::Json to_json(const ForceResult& result);

} // namespace pimbel::force
