// Deleting the leftover items the user ticked. Never fails as a whole: every id gets its own result,
// in order, duplicates included, and a failure stops nothing after it.
#pragma once

#include <string>
#include <vector>

#include "leftover/clean_result.h"

namespace pimbel::leftover {

// Files and folders pass the deletion safety policy first; registry keys pass the cleaning rules.
std::vector<CleanResult> clean_leftovers(const std::vector<std::string>& ids);

} // namespace pimbel::leftover
