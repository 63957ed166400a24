// The leftover scans as the page asks for them: one program after its uninstaller has run, and every
// uninstalled program of the history with the dead shortcuts. Scans never fail; the user's ignore
// list is applied to finished results.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "leftover/leftover_item.h"
#include "leftover/match_keys.h"

namespace pimbel::leftover {

inline constexpr std::string_view leftover_program_not_found_text = "未找到该程序（列表可能已刷新）";

class FolderScan;
class RegistryTree;

class OtherPrograms;

// The folder items, then the registry items, of one program; with others, what the other installed
// programs claim is left out.
std::vector<LeftoverItem> scan_program_leftovers(FolderScan& folders, const RegistryTree& registry,
                                                 const ProgramIdentity& identity,
                                                 const OtherPrograms* others);

// The program's items that the ignore list does not hide, leaving out what the programs installed
// now (other than the one with this id) claim; fails with leftover_program_not_found_text when there
// is no program (its id was not in the program list).
core::Json scan_leftovers(std::string_view id, const std::optional<ProgramIdentity>& program);

// One group per uncleaned history entry with items left after the ignore list, in history order,
// then the dead shortcuts; what installed programs of other names claim is left out. An entry whose scan
// finds nothing at all is marked cleaned in the history.
core::Json scan_all_leftovers();

} // namespace pimbel::leftover
