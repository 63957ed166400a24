// The StartupApproved record Explorer keeps per startup entry: 12 bytes, the state in the lowest bit
// of the first byte and the time the entry was switched off.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pimbel::startup {

using ApprovedRecord = std::array<std::uint8_t, 12>;

// 0x02 or 0x03, three zero bytes, then a little-endian FILETIME: zero when enabling, otherwise `now`
// cut to whole seconds since 1970 (a clock before 1970 counts as 1970).
ApprovedRecord make_approved_record(bool enabled, std::uint64_t now_filetime);

// A stored record of any length: disabled exactly when its first byte has the lowest bit set; an
// empty record leaves the entry enabled.
bool approved_disabled(std::span<const std::uint8_t> record);

} // namespace pimbel::startup
