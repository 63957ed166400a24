/*
 * Turns the preview and result records into JSON objects, one key per field, so a command's answer
 * carries every field even when it is empty or false.
 */
#include "force/force_records.h"

#include "core/json_array.h"

namespace pimbel::force {

core::Json to_json(const ForcePreview& preview) {
    core::Json j = core::Json::object();
    j["blocked"] = preview.blocked;
    j["dir"] = preview.dir;
    // Processes go through core::json_array, while the string lists are assigned directly.
    j["processes"] = core::json_array(preview.processes);
    j["registryKey"] = preview.registryKey;
    j["shared"] = preview.shared;
    j["notes"] = preview.notes;
    return j;
}

core::Json to_json(const ForceResult& result) {
    core::Json j = core::Json::object();
    j["ok"] = result.ok;
    j["killed"] = result.killed;
    j["killFailed"] = result.killFailed;
    j["dir"] = result.dir;
    j["dirRemoved"] = result.dirRemoved;
    j["dirError"] = result.dirError;
    j["registryKey"] = result.registryKey;
    j["registryRemoved"] = result.registryRemoved;
    j["registryError"] = result.registryError;
    j["freedKb"] = result.freedKb;
    j["notes"] = result.notes;
    // Empty when the parts were deleted for good rather than quarantined.
    j["quarantineId"] = result.quarantineId;
    j["permanentOnly"] = result.permanentOnly;
    j["permanentItems"] = result.permanentItems;
    return j;
}

} // namespace pimbel::force
