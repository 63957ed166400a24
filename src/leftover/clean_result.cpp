/*
 * Builds the JSON object of one clean result, with each key spelled exactly like its struct field,
 * camel case included.
 */
#include "leftover/clean_result.h"

#include "core/json.h"

namespace pimbel::leftover {

core::Json to_json(const CleanResult& result) {
    core::Json j = core::Json::object();
    j["id"] = result.id;
    j["path"] = result.path;
    j["ok"] = result.ok;
    j["error"] = result.error;
    j["freedKb"] = result.freedKb;
    j["quarantineId"] = result.quarantineId;
    j["permanentOnly"] = result.permanentOnly;
    return j;
}

} // namespace pimbel::leftover
