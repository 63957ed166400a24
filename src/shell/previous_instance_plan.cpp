#include "shell/previous_instance_plan.h"

#include <algorithm>

namespace pimbel::shell {

std::vector<std::uint32_t> processes_to_wait_for(const std::vector<ProcessRecord>& processes,
                                                 std::uint32_t self) {
    const auto find = [&](std::uint32_t pid) {
        return std::find_if(processes.begin(), processes.end(),
                            [pid](const ProcessRecord& p) { return p.pid == pid; });
    };
    const auto me = find(self);
    if (me == processes.end() || me->parent == 0) {
        return {};
    }
    std::vector<std::uint32_t> waited;
    if (const auto parent = find(me->parent); parent != processes.end()) {
        if (parent->name != me->name) {
            return {}; // started from the shell or another program: nothing of ours to wait for
        }
        waited.push_back(parent->pid);
    }
    // An ended copy's browser processes outlive it for a moment, still holding the data folder.
    for (const ProcessRecord& process : processes) {
        if (process.parent == me->parent && process.pid != self && process.name == browser_image_name) {
            waited.push_back(process.pid);
        }
    }
    return waited;
}

} // namespace pimbel::shell
