// Deleting the leftover items the user ticked. Never fails as a whole: every id gets its own result,
// in order, duplicates included, and a failure stops nothing after it.
#pragma once

#include <string>
#include <vector>

#include "leftover/clean_result.h"

namespace pimbel::leftover {

struct CleanOptions {
    // Delete for good even when the settings ask for the quarantine: the user confirmed it for
    // items whose volume has no quarantine.
    bool permanent = false;
    std::string program; // the program the items belong to, for the quarantine record
};

// Files and folders pass the deletion safety policy first; registry keys pass the cleaning rules.
// With the quarantine on (the setting, and not `permanent`), every item is moved into one record
// instead of being deleted; expired records are purged afterwards.
std::vector<CleanResult> clean_leftovers(const std::vector<std::string>& ids,
                                         const CleanOptions& options = {});

} // namespace pimbel::leftover
