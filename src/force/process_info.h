// A running process found inside a folder, the label it is reported under, and its JSON form.
// Plain data; nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::force {

struct ProcessInfo {
    std::uint32_t pid = 0;
    std::string name; // the image's file name ("app.exe")
    std::string path; // the image's full path as the system reports it
};

// What ending the processes of a folder did, in process order.
struct KillOutcome {
    std::vector<std::string> killed; // labels
    std::vector<std::string> failed; // label + "：" + reason
};

// "{name} (PID {pid})".
std::string process_label(const ProcessInfo& process);

core::Json to_json(const ProcessInfo& process);

} // namespace pimbel::force
