/*
 * Builds the startup manager's hints by walking the program cache inside copy_from_programs,
 * keeping only programs that have both an install location and a publisher.
 */
#include "bridge/startup_hints.h"

namespace pimbel::bridge {

std::vector<startup::ProgramHint> startup_hints(AppState& state) {
    return state.copy_from_programs([](const ProgramCache& programs) {
        std::vector<startup::ProgramHint> hints;
        for (const auto& [id, program] : programs) {
            if (!program.installLocation.empty() && !program.publisher.empty()) {
                hints.push_back({program.installLocation, program.publisher});
            }
        }
        return hints;
    });
}

} // namespace pimbel::bridge
