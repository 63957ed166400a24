/*
 * Turns an UninstallResult into a JSON object with one key per field, named exactly as the
 * struct's fields.
 */
#include "uninstall/uninstall_result.h"

#include "core/json.h"

namespace pimbel::uninstall {

core::Json to_json(const UninstallResult& result) {
    core::Json j = core::Json::object();
    j["exitCode"] = result.exitCode;
    j["elapsedMs"] = result.elapsedMs;
    j["command"] = result.command;
    j["killed"] = result.killed;
    j["restartRequired"] = result.restartRequired;
    return j;
}

} // namespace pimbel::uninstall
