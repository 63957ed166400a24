/*
 * Wires each maintenance command together: build the script, run it through run_powershell, then
 * let the command's answer rule turn the run into its value or a CommandError.
 */
#include "maintenance/commands.h"

#include "core/command_error.h"
#include "maintenance/powershell_runner.h"
#include "maintenance/powershell_script.h"
#include "store/store_files.h"

namespace pimbel::maintenance {

std::string create_restore_point(const std::optional<std::string>& description,
                                 const ElevationCheck& elevated, std::chrono::milliseconds limit) {
    // The default description is applied before the elevation check, so the text shown on success
    // and the text sent to PowerShell are always the same.
    const std::string text = description.value_or(std::string(default_restore_description));
    // Checked before the script is built or run, so a process without elevation never starts
    // PowerShell at all.
    if (!elevated()) {
        throw core::CommandError(std::string(not_elevated_text));
    }
    return restore_point_answer(text, run_powershell(restore_point_script(text), limit));
}

core::Json check_update(std::chrono::milliseconds limit) {
    // Settings are loaded on each call, so an endpoint changed since the last check is used.
    return check_update_at(store::load_settings().updateEndpoint, limit);
}

core::Json check_update_at(const std::string& endpoint, std::chrono::milliseconds limit) {
    // The checked endpoint, not the stored one, goes into both the script and the answer.
    const std::string checked = checked_endpoint(endpoint);
    return update_answer(checked, run_powershell(update_script(checked), limit));
}

} // namespace pimbel::maintenance
