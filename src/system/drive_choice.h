// Which drive disk_info reports on: the system drive letter rule and the reading of the requested
// drive. Never fails: anything unusable falls back to the system drive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_fwd.h"

namespace pimbel::system {

// Upper-case first letter of SystemRoot: 'C' when it is unset ("C:\Windows"), empty or does not start
// with an ASCII letter.
char system_drive_letter(const std::optional<std::string>& system_root);

struct DriveChoice {
    char letter; // upper case
    bool system;
};

// The first character of the trimmed request when it is an ASCII letter, else the system drive.
DriveChoice choose_drive(const std::optional<std::string>& requested, char system_letter);

// The answer object; used is total minus free, never below 0.
core::Json disk_info_json(const DriveChoice& drive, std::uint64_t total, std::uint64_t free);

} // namespace pimbel::system
