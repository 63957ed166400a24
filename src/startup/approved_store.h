// The StartupApproved records in the registry: reading one source's records while it is listed,
// and writing one record in a single call. Writing answers the registry's error code on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_handle.h"
#include "startup/approved_record.h"

namespace pimbel::startup {

// The records of one subkey ("Run", "Run32", "StartupFolder") of one hive, opened once for reading.
class ApprovedRecords {
public:
    ApprovedRecords(std::string_view hive, std::string_view subkey);

    // False only when the entry's record exists and marks it disabled.
    bool enabled(const std::wstring& entry_name) const;

private:
    platform::unique_hkey key_;
};

// Creates the subkey when it is missing and sets the entry's REG_BINARY record.
std::optional<std::uint32_t> write_approved_record(std::string_view hive, std::string_view subkey,
                                                   const std::string& entry_name,
                                                   const ApprovedRecord& record);

} // namespace pimbel::startup
