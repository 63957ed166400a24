// Which processes an elevated copy waits for before it opens its web view on the data folder the
// copy that started it used. Pure over a process list; never fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pimbel::shell {

struct ProcessRecord {
    std::uint32_t pid = 0;
    std::uint32_t parent = 0;
    std::string name; // image name, lower case
};

inline constexpr char browser_image_name[] = "msedgewebview2.exe";

// The copy of this program that started `self` (when it still runs) and that copy's browser
// processes, found by their parent's id, also when that copy has already ended. Nothing when
// `self` was started by another program.
std::vector<std::uint32_t> processes_to_wait_for(const std::vector<ProcessRecord>& processes,
                                                 std::uint32_t self);

} // namespace pimbel::shell
