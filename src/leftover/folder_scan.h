// The folder half of a program's leftover scan: the folders its own records point at ("high"), then
// folders matching its keys up to two levels below the scan roots ("low"). Only reads; whatever
// cannot be read is skipped. No folder that is, or holds, the folder of a program installed at the
// time of the scan is ever reported, nor, given the other installed programs, a folder they claim
// by name or one holding their data.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "leftover/folder_rules.h"
#include "leftover/leftover_item.h"
#include "leftover/match_keys.h"
#include "platform/measure_folder.h"

namespace pimbel::leftover {

// The allowed roots of the deletion policy, then the fixed drives' roots.
std::vector<std::string> folder_scan_roots();

// One scan's view of the machine, for scanning one program or many in a row: the installed
// programs' folders and the scan roots are read when it is made, the roots are listed once when
// first needed, and a folder is measured once however many programs it matches.
class FolderScan {
public:
    // `installed`: the programs installed now, the scanned one included (its folders are in use).
    explicit FolderScan(const std::vector<ProgramIdentity>& installed);

    // With others, what they claim is left out (OtherPrograms).
    std::vector<LeftoverItem> scan(const ProgramIdentity& identity, const std::vector<std::string>& keys,
                                   const OtherPrograms* others);

private:
    const std::vector<RootListing>& listings();
    bool holds_installed_program(const std::string& path) const;
    bool holds_others_data(const std::string& path, const OtherPrograms* others) const;
    LeftoverItem folder_item(const std::string& path, std::string_view confidence);

    std::vector<std::string> roots_;
    std::vector<std::string> installed_; // canonical folders of the installed programs
    std::optional<std::vector<RootListing>> listings_;
    std::map<std::string, platform::FolderMeasure, std::less<>> measures_;
};

} // namespace pimbel::leftover
