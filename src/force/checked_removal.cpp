#include "force/checked_removal.h"

#include <windows.h>

#include "force/deletion_policy.h"
#include "force/path_keys.h"
#include "platform/final_path.h"
#include "platform/remove_tree.h"
#include "platform/system_error.h"

namespace pimbel::force {

namespace {

RemovalOutcome refused(std::string text) {
    return {RemovalStatus::refused, {}, false, std::move(text), 0};
}

RemovalOutcome unresolved(std::uint32_t code) {
    return refused("无法解析路径：" + platform::system_error_text(code));
}

bool is_missing_code(std::uint32_t code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// The object cannot be opened for deletion, but may be visible: judged as the policy judges it, so a
// refusal keeps its own text and only an allowed object fails with the opening's error.
RemovalOutcome unopenable(std::string_view path, std::uint32_t open_error) {
    const auto canonical = platform::canonical_path(path);
    if (!canonical) {
        return unresolved(canonical.error());
    }
    const PathVerdict verdict = check_path_as_given_and_resolved(path, *canonical);
    if (!verdict.passed()) {
        return refused(verdict.refusal());
    }
    return {RemovalStatus::failed, display_path(*canonical), false, platform::system_error_text(open_error),
            open_error};
}

} // namespace

namespace {

// Opens and judges the object; a passed object answers `removed` with the target still open.
RemovalOutcome open_and_judge(std::string_view path, platform::RemovalTarget& target) {
    const PathVerdict given = check_given_path(path);
    if (!given.passed()) {
        return refused(given.refusal());
    }
    target = platform::RemovalTarget::open(path);
    if (target.error() != 0) {
        if (is_missing_code(target.error())) {
            return {RemovalStatus::missing, {}, false, {}, 0};
        }
        return unopenable(path, target.error());
    }

    // A link is judged on where it leads, as every path is; the link alone is what goes.
    std::string judged = target.final_path();
    if (target.is_link()) {
        auto canonical = platform::canonical_path(path);
        if (!canonical) {
            return unresolved(canonical.error());
        }
        judged = std::move(canonical).value();
    }
    // The path as given is judged too: a junction at C:\Windows\Installer leading to another drive
    // keeps the protection of the name it was reached by.
    const PathVerdict verdict = check_path_as_given_and_resolved(path, judged);
    if (!verdict.passed()) {
        return refused(verdict.refusal());
    }
    return {RemovalStatus::removed, display_path(judged), target.is_directory(), {}, 0};
}

void note_failure(RemovalOutcome& outcome, const platform::SystemError& error) {
    outcome.status = RemovalStatus::failed;
    outcome.error = error.text;
    outcome.code = error.code;
}

} // namespace

RemovalOutcome remove_checked_path(std::string_view path, const AfterCheck& after_check) {
    platform::RemovalTarget target;
    RemovalOutcome outcome = open_and_judge(path, target);
    if (outcome.status != RemovalStatus::removed) {
        return outcome;
    }
    if (after_check) {
        after_check(outcome);
    }
    if (const auto removed = target.remove(); !removed) {
        note_failure(outcome, removed.error());
    }
    return outcome;
}

RemovalOutcome move_checked_path(std::string_view path, const MoveDestination& destination) {
    platform::RemovalTarget target;
    RemovalOutcome outcome = open_and_judge(path, target);
    if (outcome.status != RemovalStatus::removed) {
        return outcome;
    }
    const std::optional<std::wstring> place = destination(outcome);
    if (!place) {
        note_failure(outcome, platform::system_error(ERROR_NOT_SAME_DEVICE));
        return outcome;
    }
    if (const auto moved = target.move_to(*place); !moved) {
        note_failure(outcome, moved.error());
    }
    return outcome;
}

} // namespace pimbel::force
