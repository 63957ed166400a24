// The outcome of cleaning one leftover id and its JSON form. Plain data; nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::leftover {

struct CleanResult {
    std::string id; // as received
    std::string path;
    bool ok = false;
    std::string error;         // empty when ok
    std::uint64_t freedKb = 0; // only for file-system objects that were deleted or moved aside
    std::string quarantineId;  // the quarantine record now holding the item; empty when deleted for good
    bool permanentOnly =
        false; // untouched: its volume has no quarantine, so only deleting it for good is left
};

core::Json to_json(const CleanResult& result);

} // namespace pimbel::leftover
