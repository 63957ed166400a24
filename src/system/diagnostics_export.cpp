/*
 * Gathers settings, history, the installed programs, the time, elevation and the configuration
 * folder into one report, then writes it to the temporary folder under a name built from the time.
 * It answers the report's path for the page to open. A failed write throws with the system's text.
 */
#include "core/app_identity.h"
#include "core/command_error.h"
#include "core/utc_time.h"
#include "inventory/registry_scan.h"
#include "platform/file_io.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "store/store_files.h"
#include "system/commands.h"
#include "system/diagnostics_report.h"

namespace pimbel::system {

core::Json export_diagnostics() {
    DiagnosticsInputs inputs;
    inputs.settings = store::load_settings();
    inputs.history = store::load_history();
    // The program list comes from a fresh registry scan, not from the page's cache.
    inputs.programs = inventory::scan_installed_programs();
    inputs.generated_at = core::format_utc_stamp(core::utc_seconds_now());
    inputs.elevated = running_elevated();
    // config_folder creates the folder, so exporting also makes it when it is missing.
    inputs.config_folder = store::config_folder();
    const std::string report = build_diagnostics_report(inputs);

    // The name takes the clock again: a report that took a second to gather is named when written.
    const std::string name = diagnostics_file_name(core::format_utc_stamp(core::utc_seconds_now()));
    const std::wstring path = platform::temporary_folder() + platform::to_wide(name);
    if (const auto written = platform::write_file_atomically(path, report); !written) {
        throw core::CommandError("写入诊断文件失败：" + platform::system_error_text(written.error()));
    }
    return platform::from_wide(path);
}

core::Json app_version() {
    // Copied into a std::string so the JSON value owns its text.
    return std::string(core::app_version);
}

} // namespace pimbel::system
