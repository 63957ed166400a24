// The answer of run_uninstall.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::uninstall {

struct UninstallResult {
    std::int32_t exitCode = 0;
    std::uint64_t elapsedMs = 0;
    std::string command;
    std::vector<std::string> killed;
    // The exit code says the removal completes after a restart (3010, 1641).
    bool restartRequired = false;
};

core::Json to_json(const UninstallResult& result);

} // namespace pimbel::uninstall
