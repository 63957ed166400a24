// The text of the diagnostics report and its file name, built from what the caller gathered.
// Nothing here fails or touches the system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/installed_program.h"
#include "store/history.h"
#include "store/settings.h"

namespace pimbel::system {

// More programs than this are counted but not listed, so the report stays readable.
inline constexpr std::size_t diagnostics_program_limit = 500;

struct DiagnosticsInputs {
    std::string generated_at; // UTC stamp
    bool elevated = false;
    std::string config_folder;
    store::Settings settings;
    std::vector<store::HistoryEntry> history;
    std::vector<inventory::InstalledProgram> programs;
};

// UTF-8, every line ended by one line feed.
std::string build_diagnostics_report(const DiagnosticsInputs& inputs);

// "PimbelClean-diagnostics-2025-03-07-09-05-02.txt" for the stamp "2025-03-07T09:05:02Z".
std::string diagnostics_file_name(std::string_view stamp);

} // namespace pimbel::system
