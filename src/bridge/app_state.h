// The one shared in-memory record: the program cache (filled by each program scan) and the icon
// cache, each behind its own lock. Every operation copies out; a poisoned lock throws PoisonedLock.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/guarded.h"
#include "bridge/install_places.h"
#include "inventory/installed_program.h"

namespace pimbel::bridge {

using ProgramCache = std::map<std::string, inventory::InstalledProgram, std::less<>>;

struct IconKey {
    std::string id;
    std::uint32_t size = 0; // after clamping
    auto operator<=>(const IconKey&) const = default;
};

// What the icon cache holds for a key: an image data URL, or none when no icon could be made.
struct CachedIcon {
    std::optional<std::string> data_url;
};

inline constexpr std::string_view program_not_found_text = "未找到该程序，请刷新列表后重试";

class AppState {
public:
    // Empties the cache and inserts the programs in order, so a later duplicate id wins.
    void refill_programs(const std::vector<inventory::InstalledProgram>& programs);

    // Adds programs found by a later listing beside the cached ones; a program of the same id is
    // replaced.
    void add_programs(const std::vector<inventory::InstalledProgram>& programs);

    std::optional<inventory::InstalledProgram> copy_program(std::string_view id);

    // Runs pick on the whole cache under its lock and answers what pick copied out. pick must not
    // do slow work: every other program command waits meanwhile.
    template <typename Pick> auto copy_from_programs(Pick&& pick) {
        const auto guard = programs_.lock();
        return std::forward<Pick>(pick)(std::as_const(*guard));
    }

    std::optional<CachedIcon> find_icon(const IconKey& key);
    void store_icon(IconKey key, CachedIcon icon);

    // Folders and icons of Windows Installer products whose entries name none (its own lock).
    InstallPlacesCache& install_places() noexcept { return places_; }

private:
    Guarded<ProgramCache> programs_;
    Guarded<std::map<IconKey, CachedIcon>> icons_;
    InstallPlacesCache places_;
};

// The record of a listed program; fails with program_not_found_text when the id is not cached.
inventory::InstalledProgram find_program(AppState& state, std::string_view id);

// A copy of every cached program, in the cache's order.
std::vector<inventory::InstalledProgram> all_programs(AppState& state);

} // namespace pimbel::bridge
