#include "bridge/size_icon_commands.h"

#include <algorithm>

namespace pimbel::bridge {

std::uint64_t compute_size(AppState& state, std::string_view id, const MeasureFolder& measure) {
    const std::optional<std::string> location =
        state.copy_from_programs([&](const ProgramCache& programs) -> std::optional<std::string> {
            const auto it = programs.find(id);
            return it == programs.end() ? std::nullopt : std::optional(it->second.installLocation);
        });
    if (!location || location->empty()) {
        return 0;
    }
    return measure(*location);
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
    const auto list = state.copy_from_programs(
        [&](const ProgramCache& programs) -> std::optional<std::vector<inventory::IconCandidate>> {
            const auto it = programs.find(id);
            return it == programs.end() ? std::nullopt : std::optional(candidates(it->second));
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
