// Deleting a file or folder under the deletion policy, judged on the very object that is deleted:
// the object is opened first, the policy judges the final path of that handle, and the deletion goes
// through that handle and handles opened relative to it. A link swapped in above the object after
// the check cannot redirect the deletion. Never throws; every outcome is reported.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::force {

enum class RemovalStatus {
    removed, // the object is gone
    missing, // there was nothing at the path to remove
    refused, // the policy refused, or the path could not be resolved: nothing was touched
    failed,  // the deletion failed part-way: what could go is gone, the rest stays
};

struct RemovalOutcome {
    RemovalStatus status = RemovalStatus::refused;
    std::string judged_path; // display form of the canonical path the policy judged; empty when none
    bool directory = false;  // the object opened was a folder
    std::string error;       // refused: the refusal text; failed: the system error text; else empty
    std::uint32_t code = 0;  // failed: the system error code; else 0
};

// Called once the policy has passed the opened object and before anything is deleted. Only tests
// pass one, to change the file system at the worst moment.
using AfterCheck = std::function<void(const RemovalOutcome& judged)>;

// Removes the file, link (as a link) or folder (with everything below it) at `path` when the
// deletion policy allows it:
// - a path that is not fully qualified is refused with the policy's text;
// - a path that does not exist is `missing`;
// - a path that cannot be resolved is refused with "无法解析路径：" + system error text;
// - every path is judged as given and as resolved, so a protected folder reached through a link
//   stays protected;
// - a link or junction is judged on its target (as the policy judges every path) and only the link
//   itself is removed; where the system cannot open the link itself, it stays and the removal fails;
// - otherwise the policy's refusal text, or the deletion's first system error.
// Each call opens and judges afresh: a caller that retries calls it again for every round. Give it the
// path as recorded, never a form resolved beforehand.
RemovalOutcome remove_checked_path(std::string_view path, const AfterCheck& after_check = {});

// Where a judged object goes instead of being deleted: a full path on its own volume, or none when
// that volume has no place for it (the object then stays untouched).
using MoveDestination = std::function<std::optional<std::wstring>(const RemovalOutcome& judged)>;

// The same checks as remove_checked_path, then the object is renamed through the handle the policy
// judged: `removed` means moved. A volume without a place answers `failed` with ERROR_NOT_SAME_DEVICE
// and leaves the object where it is.
RemovalOutcome move_checked_path(std::string_view path, const MoveDestination& destination);

} // namespace pimbel::force
