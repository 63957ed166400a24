#include "bridge/program_commands.h"

#include "core/json_array.h"

namespace pimbel::bridge {

core::Json list_programs(AppState& state, const ScanPrograms& scan, const ComputePlaces& places) {
    const std::vector<inventory::InstalledProgram> programs = scan();
    if (places) {
        state.install_places().start(codes_without_folder(programs), places);
    }
    try {
        state.refill_programs(programs);
    } catch (const PoisonedLock&) {
        // The scan is still worth showing; commands that need the cache report the poisoning.
    }
    return inventory::to_list_json(programs);
}

} // namespace pimbel::bridge
