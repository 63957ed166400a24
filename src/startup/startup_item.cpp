/*
 * Turns one StartupItem into the JSON object sent to the page, one key per field under the field's
 * own name.
 */
#include "startup/startup_item.h"

#include "core/json.h"

namespace pimbel::startup {

core::Json to_json(const StartupItem& item) {
    core::Json j = core::Json::object();
    j["id"] = item.id;
    j["name"] = item.name;
    j["command"] = item.command;
    j["source"] = item.source;
    j["publisher"] = item.publisher;
    j["impact"] = item.impact;
    j["enabled"] = item.enabled;
    j["location"] = item.location;
    return j;
}

} // namespace pimbel::startup
