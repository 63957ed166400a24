// Who publishes a startup entry's target and how heavy it is, judged from the target's path and size
// and the install folders of the listed programs. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::startup {

// A listed program whose install location and publisher are both known.
struct ProgramHint {
    std::string install_location;
    std::string publisher;
};

// The publisher of the hint whose lower-cased install location is the longest byte-wise prefix of
// the lower-cased location (no separator check; the earlier hint on equal length); failing that
// "Microsoft Windows" below c:\windows; else empty.
std::string choose_publisher(std::string_view location, const std::vector<ProgramHint>& hints);

// "low", "mid" or "high" from the target's size in bytes (0 when it cannot be read). Below
// c:\windows a target under 20 MiB is "low"; otherwise 60 MiB and more is "high", 8 MiB and more "mid".
std::string_view choose_impact(std::string_view location, std::uint64_t size);

} // namespace pimbel::startup
