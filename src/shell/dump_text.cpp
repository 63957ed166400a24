/*
 * Turns the scanned programs into one pretty-printed JSON array followed by a line feed.
 */
#include "core/json.h"
#include "core/json_array.h"
#include "shell/dump_mode.h"

namespace pimbel::shell {

std::string dump_text(const std::vector<inventory::InstalledProgram>& programs) {
    return core::dump_pretty(core::json_array(programs)) + "\n";
}

} // namespace pimbel::shell
