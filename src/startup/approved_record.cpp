/*
 * Builds and reads the 12-byte StartupApproved records; both functions are stateless.
 */
#include "startup/approved_record.h"

namespace pimbel::startup {

namespace {

constexpr std::uint64_t unix_epoch_filetime = 116444736000000000ULL;
constexpr std::uint64_t ticks_per_second = 10000000ULL;

} // namespace

ApprovedRecord make_approved_record(bool enabled, std::uint64_t now_filetime) {
    ApprovedRecord record{};
    record[0] = enabled ? 0x02 : 0x03;
    std::uint64_t stamp = 0;
    if (!enabled) {
        const std::uint64_t since_epoch =
            now_filetime > unix_epoch_filetime ? now_filetime - unix_epoch_filetime : 0;
        // Dividing and then multiplying by ticks_per_second drops the sub-second ticks. A clock at
        // or before 1970 gives since_epoch 0, so the stamp is unix_epoch_filetime itself.
        stamp = unix_epoch_filetime + since_epoch / ticks_per_second * ticks_per_second;
    }
    // Bytes 4 to 11 take the stamp lowest byte first; bytes 1 to 3 stay zero from the
    // value-initialised array.
    for (std::size_t i = 0; i < 8; ++i) {
        record[4 + i] = static_cast<std::uint8_t>(stamp >> (8 * i));
    }
    return record;
}

bool approved_disabled(std::span<const std::uint8_t> record) {
    return !record.empty() && (record[0] & 0x1) != 0;
}

} // namespace pimbel::startup
