/*
 * Supplies the forced removal's disposal hooks, so that the install folder and the Uninstall key
 * go into quarantine through the Intake instead of being deleted. The hooks capture the Intake by
 * reference, so it must outlive the Disposal they belong to.
 */
#include "quarantine/force_disposal.h"

#include <windows.h>

#include "platform/file_status.h"
#include "platform/measure_folder.h"
#include "platform/wide.h"

namespace pimbel::quarantine {

namespace {

constexpr int move_rounds = 3;
constexpr DWORD pause_step_ms = 250; // after the n-th failed round, n times this

force::FolderDeletion move_folder(Intake& intake, std::string_view folder) {
    // The folder is measured once, before any round, so every attempt passes the same size and
    // count, and a successful move reports that size.
    const platform::FolderMeasure before = platform::measure_folder(folder);
    std::string last_error;
    for (int round = 1; round <= move_rounds; ++round) {
        const ItemOutcome moved = intake.move_path(folder, {}, before.sizeKb, before.count);
        switch (moved.status) {
        case ItemOutcome::Status::moved:
            return {true, {}, before.sizeKb, false};
        case ItemOutcome::Status::missing:
            // A folder that is already gone counts as done, with nothing moved.
            return {true, {}, 0, false};
        case ItemOutcome::Status::no_place:
            // Only a lack of place sets the last field; a refusal and a failure both leave it
            // false.
            return {false, moved.error, 0, true};
        case ItemOutcome::Status::refused:
            return {false, moved.error, 0, false};
        // Only a failed move is tried again. The pauses grow from 250 to 500 to 750 ms, and the
        // last one also runs after the final round, before giving up.
        case ItemOutcome::Status::failed:
            last_error = moved.error;
            break;
        }
        Sleep(pause_step_ms * round);
    }
    return {false, last_error, 0, false};
}

} // namespace

force::Disposal force_disposal(Intake& intake) {
    force::Disposal disposal;
    disposal.folder = [&intake](std::string_view folder) { return move_folder(intake, folder); };
    disposal.key = [&intake](HKEY uninstall, const std::wstring& subkey, std::string_view hive,
                             std::string_view path) -> std::uint32_t {
        const std::string display =
            std::string(hive == "HKCU" ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") + std::string(path);
        const ItemOutcome moved =
            intake.move_key(uninstall, subkey, std::string(hive), std::string(path), display, {});
        if (moved.status == ItemOutcome::Status::moved) {
            return 0;
        }
        // A failure without a code of its own answers ERROR_NOT_SAME_DEVICE, because 0 is what
        // tells the caller the key was moved.
        return moved.code != 0 ? moved.code : static_cast<std::uint32_t>(ERROR_NOT_SAME_DEVICE);
    };
    disposal.folder_has_place = [](std::string_view folder) { return has_place_for(folder); };
    disposal.key_has_place = [] { return has_home(); };
    return disposal;
}

} // namespace pimbel::quarantine
