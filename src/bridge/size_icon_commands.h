// Bodies of compute_size and get_program_icon. The file-system work is passed in, so the rules
// about the caches (look-ups, clamping, what is stored) are portable. Only a poisoned lock fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/app_state.h"
#include "inventory/icon_rules.h"

namespace pimbel::bridge {

using MeasureFolder = std::function<std::uint64_t(std::string_view folder)>;
using ListIconCandidates =
    std::function<std::vector<inventory::IconCandidate>(const inventory::InstalledProgram&)>;
using RenderCandidates =
    std::function<std::optional<std::string>(const std::vector<inventory::IconCandidate>&, int size)>;

// Bytes below the program's install folder; 0 for an unknown id or an empty location.
std::uint64_t compute_size(AppState& state, std::string_view id, const MeasureFolder& measure);

// 16..256, 64 when not given.
std::uint32_t clamp_icon_size(std::optional<std::uint32_t> size);

// The cached or newly rendered data URL, or none. An unknown id answers none and caches nothing;
// a program without an icon is remembered as such.
std::optional<std::string> get_program_icon(AppState& state, std::string_view id,
                                            std::optional<std::uint32_t> size,
                                            const ListIconCandidates& candidates,
                                            const RenderCandidates& render);

} // namespace pimbel::bridge
