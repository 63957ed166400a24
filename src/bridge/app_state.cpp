/*
 * Implements AppState's program and icon caches. refill_programs replaces the program map
 * wholesale and add_programs merges into it. Every lookup copies records out under the lock, so no
 * caller keeps a reference into a guarded map. find_program and all_programs build on copy_program
 * and copy_from_programs.
 */
#include "bridge/app_state.h"

#include "core/command_error.h"

namespace pimbel::bridge {

void AppState::refill_programs(const std::vector<inventory::InstalledProgram>& programs) {
    // Built before locking so the lock is held only for the swap.
    ProgramCache fresh;
    // insert_or_assign lets a later duplicate id overwrite an earlier one: ids a, b, a leave two
    // entries, with a holding the third program.
    for (const auto& program : programs) {
        fresh.insert_or_assign(program.id, program);
    }
    const auto guard = programs_.lock();
    // guard is destroyed before fresh, so the old map, now held by fresh, is freed after the lock
    // is released.
    guard->swap(fresh);
}

void AppState::add_programs(const std::vector<inventory::InstalledProgram>& programs) {
    // The lock is held across the whole loop, so a reader sees either none or all of this batch.
    const auto guard = programs_.lock();
    for (const auto& program : programs) {
        guard->insert_or_assign(program.id, program);
    }
}

std::optional<inventory::InstalledProgram> AppState::copy_program(std::string_view id) {
    return copy_from_programs([&](const ProgramCache& cache) -> std::optional<inventory::InstalledProgram> {
        // find takes a string_view without building a std::string because ProgramCache uses the
        // transparent std::less<>.
        const auto found = cache.find(id);
        if (found == cache.end()) {
            return std::nullopt;
        }
        return found->second;
    });
}

std::optional<CachedIcon> AppState::find_icon(const IconKey& key) {
    const auto guard = icons_.lock();
    const auto found = guard->find(key);
    if (found == guard->end()) {
        return std::nullopt;
    }
    // A hit is returned even when data_url is empty, which tells "no icon could be made" apart
    // from "not asked yet".
    return found->second;
}

void AppState::store_icon(IconKey key, CachedIcon icon) {
    const auto guard = icons_.lock();
    guard->insert_or_assign(std::move(key), std::move(icon));
}

inventory::InstalledProgram find_program(AppState& state, std::string_view id) {
    if (auto program = state.copy_program(id)) {
        return std::move(*program);
    }
    // A missing id becomes a CommandError rather than an empty value.
    throw core::CommandError(std::string(program_not_found_text));
}

std::vector<inventory::InstalledProgram> all_programs(AppState& state) {
    return state.copy_from_programs([](const ProgramCache& cache) {
        std::vector<inventory::InstalledProgram> programs;
        // Reserved to the cache size; the vector follows the map's key order.
        programs.reserve(cache.size());
        for (const auto& entry : cache) {
            programs.push_back(entry.second);
        }
        return programs;
    });
}

} // namespace pimbel::bridge
