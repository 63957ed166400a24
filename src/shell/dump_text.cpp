#include "core/json.h"
#include "shell/dump_mode.h"

namespace pimbel::shell {

std::string dump_text(const std::vector<inventory::InstalledProgram>& programs) {
    return core::dump_pretty(inventory::to_json(programs)) + "\n";
}

} // namespace pimbel::shell
