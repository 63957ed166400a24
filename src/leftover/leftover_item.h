// The leftover records sent to the page: one item, and a titled group of items, with their JSON forms.
// Plain data; nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::leftover {

inline constexpr std::string_view kind_folder = "folder";
inline constexpr std::string_view kind_reg = "reg";
inline constexpr std::string_view kind_file = "file";
inline constexpr std::string_view confidence_high = "high";
inline constexpr std::string_view confidence_low = "low";

struct LeftoverItem {
    std::string id; // "fs|" + path, or "reg|" + hive tag + "|" + key path
    std::string kind;
    std::string path;
    std::uint64_t sizeKb = 0;
    std::uint64_t count = 0; // files for "folder" and "file", subkeys for "reg"
    std::string confidence;
};

struct LeftoverReport {
    std::string id;
    std::string kind; // "history" or "shortcuts"
    std::string name;
    std::string uninstalledAt;
    std::uint64_t sizeKb = 0;
    std::uint64_t fileCount = 0;
    std::uint64_t regCount = 0;
    std::vector<LeftoverItem> items;
};

// The group of one uninstall history entry: registry items count as keys, all others as files.
LeftoverReport history_report(std::string_view name, std::string_view uninstalledAt,
                              std::vector<LeftoverItem> items);

// The group of dead shortcuts, each counted as one file.
LeftoverReport shortcuts_report(std::vector<LeftoverItem> items);

core::Json to_json(const LeftoverItem& item);
core::Json to_json(const LeftoverReport& report);

} // namespace pimbel::leftover
