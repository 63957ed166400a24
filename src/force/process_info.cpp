/*
 * Turns a ProcessInfo into its report label and into a JSON object with "pid", "name" and "path"
 * keys.
 */
#include "force/process_info.h"

#include "core/json.h"

namespace pimbel::force {

std::string process_label(const ProcessInfo& process) {
    return process.name + " (PID " + std::to_string(process.pid) + ")";
}

core::Json to_json(const ProcessInfo& process) {
    core::Json j = core::Json::object();
    j["pid"] = process.pid;
    j["name"] = process.name;
    j["path"] = process.path;
    return j;
}

} // namespace pimbel::force
