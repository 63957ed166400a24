#include "bridge/size_icon_commands.h"

#include <algorithm>

namespace pimbel::bridge {

std::uint64_t compute_size(AppState& state, std::string_view id, const MeasureFolder& measure) {
    const std::optional<inventory::InstalledProgram> record = state.copy_program(id);
    if (!record) {
        return 0;
    }
    // A Windows Installer product that names no folder is measured in the folder found for it.
    const std::string location = with_install_places(state.install_places(), *record).installLocation;
    if (location.empty()) {
        return 0;
    }
    return measure(location);
}

std::uint32_t clamp_icon_size(std::optional<std::uint32_t> size) {
    return size ? std::clamp<std::uint32_t>(*size, 16, 256) : 64;
}

std::optional<std::string> get_program_icon(AppState& state, std::string_view id,
                                            std::optional<std::uint32_t> size,
                                            const ListIconCandidates& candidates,
                                            const RenderCandidates& render) {
    IconKey key{std::string(id), clamp_icon_size(size)};
    if (const auto cached = state.find_icon(key)) {
        return cached->data_url;
    }
    // The candidates are built under the program lock: they read the record and list its folder.
    // A Windows Installer product's folder and icon are found first, outside it.
    const std::optional<inventory::InstalledProgram> record = state.copy_program(id);
    if (!record) {
        return std::nullopt;
    }
    const inventory::InstalledProgram placed = with_install_places(state.install_places(), *record);
    const auto list = state.copy_from_programs(
        [&](const ProgramCache& programs) -> std::optional<std::vector<inventory::IconCandidate>> {
            return programs.contains(id) ? std::optional(candidates(placed)) : std::nullopt;
        });
    if (!list) {
        return std::nullopt;
    }
    CachedIcon icon{render(*list, static_cast<int>(key.size))};
    std::optional<std::string> answer = icon.data_url;
    state.store_icon(std::move(key), std::move(icon));
    return answer;
}

} // namespace pimbel::bridge
