#include "bridge/program_commands.h"

#include "core/json_array.h"

namespace pimbel::bridge {

core::Json list_programs(AppState& state, const ScanPrograms& scan) {
    const std::vector<inventory::InstalledProgram> programs = scan();
    try {
        state.refill_programs(programs);
    } catch (const PoisonedLock&) {
        // The scan is still worth showing; commands that need the cache report the poisoning.
    }
    return core::json_array(programs);
}

} // namespace pimbel::bridge
