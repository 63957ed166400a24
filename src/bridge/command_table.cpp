// The command table, one row per command, read top to bottom. To add a command, add its row here:
//
//   command("name", Runs::inline_ | Runs::pool, args(req<T>("jsonName"), opt<T>("jsonName"), ...),
//           [](CommandContext& c, T value, std::optional<T> maybe, ...) { return body(...); }),
//
// Argument types: std::string, bool, std::uint32_t, std::vector<std::string>, or a record with an
// ArgType specialisation (see bridge/arg_types.h). A body answers a JSON value, a record with a
// to_json, or nothing (null), and fails by throwing core::CommandError. Pool bodies copy what they
// need out of c.state first and hold no lock of it while they work.
//
// This file names bodies from every subsystem, many of them Win32, so it is built for Windows only;
// the machinery it uses is portable and tested on its own.
#include "bridge/command_table.h"

#include <string>
#include <vector>

#include "core/command_error.h"

#include "core/utc_time.h"

#include "bridge/program_commands.h"
#include "bridge/record_args.h"
#include "bridge/size_icon_commands.h"
#include "bridge/startup_hints.h"
#include "force/force_removal.h"
#include "inventory/folder_size.h"
#include "inventory/icon_render.h"
#include "inventory/msi_products.h"
#include "inventory/registry_scan.h"
#include "leftover/clean_leftovers.h"
#include "leftover/quarantine_commands.h"
#include "leftover/scan_commands.h"
#include "maintenance/commands.h"
#include "packaged/store_apps.h"
#include "quarantine/force_disposal.h"
#include "startup/commands.h"
#include "store/commands.h"
#include "store/store_files.h"
#include "system/commands.h"
#include "system/system_launcher.h"
#include "uninstall/installer_mutex.h"
#include "uninstall/runner.h"

namespace pimbel::bridge {

namespace {

// A listed program with the folder and icon found for a Windows Installer product that names none.
inventory::InstalledProgram placed_program(AppState& state, std::string_view id) {
    // Resolves the id through find_program on the shared cache, then passes the record through
    // with_install_places with the cached install places; the uninstall, preview and force rows
    // use it so they all see the same completed record.
    return with_install_places(state.install_places(), find_program(state, id));
}

// With the quarantine on, the folder and the entry are moved into one record instead of deleted;
// expired records are purged afterwards.
force::ForceResult quarantined_force_uninstall(const inventory::InstalledProgram& program,
                                               const std::vector<inventory::InstalledProgram>& all, bool kill,
                                               bool directory, bool registry, bool permanent) {
    // Settings are read once here, so the quarantine choice and the expiry days come from the same
    // load.
    const store::Settings settings = store::load_settings();
    force::ForceResult result;
    // The quarantine path is taken only when the setting is on and permanent is false:
    // quarantineBeforeClean true with permanent true deletes outright.
    if (settings.quarantineBeforeClean && !permanent) {
        quarantine::Intake intake(quarantine::RecordKind::force, program.name);
        result = force::force_uninstall(program, all, kill, directory, registry,
                                        quarantine::force_disposal(intake));
        // finish runs only after force_uninstall returns, and the record id is read after it; if
        // the removal throws, neither finish nor expiry runs and the exception leaves this
        // function.
        intake.finish();
        result.quarantineId = intake.record_id();
    } else {
        result = force::force_uninstall(program, all, kill, directory, registry);
    }
    // Expiry runs on both paths, measured from the current UTC time in seconds against the
    // configured number of days.
    quarantine::expire_records(core::utc_seconds_now(), settings.quarantineDays);
    return result;
}

// Windows owns a packaged app's folders; only its own removal may touch them.
void refuse_store_app(const inventory::InstalledProgram& record) {
    // Checked before any removal work, so a packaged app fails with the fixed refusal text before
    // its record reaches the force code.
    if (packaged::is_store_app(record)) {
        throw core::CommandError(std::string(packaged::no_forced_removal_text));
    }
}

} // namespace

const CommandTable& command_table() {
    // Built on the first call and kept for the process; the static's initialisation is
    // thread-safe, and each row's name is a string literal, so the string_view keys the Dispatcher
    // takes from it never dangle. Row order has no effect on lookup, but the Dispatcher rejects a
    // name listed twice.
    static const CommandTable table = {
        command("list_programs", Runs::inline_, no_args,
                [](CommandContext& c) {
                    // The registry scan and the Windows Installer place lookup are handed in as
                    // functions rather than called here.
                    return list_programs(c.state, inventory::scan_installed_programs,
                                         inventory::msi_product_places);
                }),
        // Packaged apps come from a slower source than the registry: the page asks for them after
        // the list is shown, and they join the programs the other commands find.
        command("list_store_apps", Runs::pool, no_args,
                [](CommandContext& c) {
                    // Fetched before the shared state is touched, so the slow query runs with no
                    // lock of c.state held.
                    const std::vector<inventory::InstalledProgram> apps = packaged::list_store_apps();
                    try {
                        // Merging lets later commands find these apps by id; a poisoned cache only
                        // skips the merge.
                        c.state.add_programs(apps);
                    } catch (const PoisonedLock&) {
                        // Shown all the same; commands that need the cache report the poisoning.
                    }
                    // Answers the apps fetched by this call, not the merged cache, so the page
                    // receives only the packaged apps.
                    return inventory::to_list_json(apps);
                }),
        command("record_uninstall", Runs::inline_, args(req<std::string>("id"), req<bool>("cleaned")),
                [](CommandContext& c, std::string id, bool cleaned) {
                    // The store receives a lookup callback rather than AppState; it copies the
                    // cached record for a key when called.
                    return store::record_uninstall(
                        id, cleaned, [&c](const std::string& key) { return c.state.copy_program(key); });
                }),
        command("mark_history_cleaned", Runs::inline_, args(req<std::string>("name"), req<bool>("cleaned")),
                [](CommandContext&, std::string name, bool cleaned) {
                    return store::mark_history_cleaned(name, cleaned);
                }),
        command("list_history", Runs::inline_, no_args,
                [](CommandContext&) { return store::list_history(); }),
        command("clear_history", Runs::inline_, no_args,
                [](CommandContext&) { return store::clear_history(); }),
        command("get_settings", Runs::inline_, no_args,
                [](CommandContext&) { return store::get_settings(); }),
        command("save_settings", Runs::inline_, args(req<store::Settings>("settings")),
                [](CommandContext&, store::Settings settings) { return store::save_settings(settings); }),
        command("is_elevated", Runs::inline_, no_args, [](CommandContext&) { return system::is_elevated(); }),
        command("restart_as_admin", Runs::inline_, no_args,
                [](CommandContext&) { return system::restart_as_admin(system::system_launcher()); }),
        command("get_autostart", Runs::inline_, no_args,
                [](CommandContext&) { return system::get_autostart(); }),
        command("set_autostart", Runs::inline_, args(req<bool>("enabled")),
                [](CommandContext&, bool enabled) { return system::set_autostart(enabled); }),
        command("disk_info", Runs::inline_, args(opt<std::string>("drive")),
                [](CommandContext&, std::optional<std::string> drive) { return system::disk_info(drive); }),
        command("open_in_explorer", Runs::inline_, args(req<std::string>("path")),
                [](CommandContext&, std::string path) {
                    // Each opening row passes system::system_launcher(), so the subsystem
                    // functions receive their launcher rather than choose it.
                    return system::open_in_explorer(path, system::system_launcher());
                }),
        command("reveal_in_explorer", Runs::inline_, args(req<std::string>("path")),
                [](CommandContext&, std::string path) {
                    return system::reveal_in_explorer(path, system::system_launcher());
                }),
        command("open_url", Runs::inline_, args(req<std::string>("url")),
                [](CommandContext&, std::string url) {
                    return system::open_url(url, system::system_launcher());
                }),
        command("app_version", Runs::inline_, no_args, [](CommandContext&) { return system::app_version(); }),
        command("export_diagnostics", Runs::inline_, no_args,
                [](CommandContext&) { return system::export_diagnostics(); }),
        command("compute_size", Runs::pool, args(req<std::string>("id")),
                [](CommandContext& c, std::string id) {
                    // The size is measured by inventory::folder_size_bytes, handed to
                    // compute_size, which works on the shared state.
                    return compute_size(c.state, id, inventory::folder_size_bytes);
                }),
        command("get_program_icon", Runs::pool, args(req<std::string>("id"), opt<std::uint32_t>("size")),
                [](CommandContext& c, std::string id, std::optional<std::uint32_t> size) {
                    // The cached record decides the icon source; an id not in the cache falls
                    // through to the general path below.
                    const auto record = c.state.copy_program(id);
                    if (record && packaged::is_store_app(*record)) {
                        // Packaged apps draw their logo from the package's candidates; the
                        // renderer ignores the int it is given, so the requested size does not
                        // reach render_store_app_logo.
                        return get_program_icon(
                            c.state, id, size, packaged::store_app_icon_candidates,
                            [](const std::vector<inventory::IconCandidate>& candidates, int) {
                                return packaged::render_store_app_logo(candidates);
                            });
                    }
                    // Every other program, and any unknown id, uses the live icon candidates and
                    // renders through inventory::render_first.
                    return get_program_icon(c.state, id, size, inventory::live_icon_candidates,
                                            inventory::render_first);
                }),
        command("run_uninstall", Runs::pool, args(req<std::string>("id"), opt<bool>("preferQuiet")),
                [](CommandContext& c, std::string id, std::optional<bool> prefer_quiet) {
                    // A malformed packaged-app id is refused before any lookup in the cache.
                    packaged::refuse_malformed_store_app_id(id);
                    // placed_program fills in the Windows Installer folder and icon first, so the
                    // uninstaller sees the completed record.
                    const inventory::InstalledProgram record = placed_program(c.state, id);
                    // Packaged apps leave through their own removal; preferQuiet is not used on
                    // this path.
                    if (packaged::is_store_app(record)) {
                        return packaged::remove_store_app(record);
                    }
                    // preferQuiet stays optional, so an absent or null value leaves the choice to
                    // uninstall_program.
                    return uninstall::uninstall_program(record, prefer_quiet);
                }),
        command("installer_busy", Runs::inline_, no_args,
                [](CommandContext&) { return uninstall::windows_installer_busy(); }),
        command("scan_leftovers", Runs::pool, args(req<std::string>("id")),
                [](CommandContext& c, std::string id) {
                    const auto record = c.state.copy_program(id);
                    if (!record) {
                        // An id not in the cache still scans, with no identity to match against.
                        return leftover::scan_leftovers(id, std::nullopt);
                    }
                    // Packaged apps answer their own leftovers and skip the general scan.
                    if (packaged::is_store_app(*record)) {
                        return packaged::store_app_leftovers(*record);
                    }
                    // Install places are added to the copied record before its five identity
                    // fields are taken, so an installer product that names no folder still gives
                    // the scan the one found for it.
                    const inventory::InstalledProgram p =
                        with_install_places(c.state.install_places(), *record);
                    return leftover::scan_leftovers(
                        id, leftover::ProgramIdentity{p.name, p.publisher, p.installLocation,
                                                      p.uninstallString, p.iconSource});
                }),
        command("scan_all_leftovers", Runs::pool, no_args,
                [](CommandContext&) { return leftover::scan_all_leftovers(); }),
        command("preview_force_uninstall", Runs::pool, args(req<std::string>("id")),
                [](CommandContext& c, std::string id) {
                    // The preview resolves and refuses exactly as force_uninstall below does, and
                    // is given all cached programs as well.
                    const inventory::InstalledProgram record = placed_program(c.state, id);
                    refuse_store_app(record);
                    return force::preview_force_uninstall(record, all_programs(c.state));
                }),
        command("force_uninstall", Runs::pool,
                args(req<std::string>("id"), opt<bool>("killProcesses"), opt<bool>("deleteDirectory"),
                     opt<bool>("deleteRegistry"), opt<bool>("permanent")),
                [](CommandContext& c, std::string id, std::optional<bool> kill, std::optional<bool> directory,
                   std::optional<bool> registry, std::optional<bool> permanent) {
                    // Defaults when an option is absent or null: kill, directory and registry
                    // true, permanent false; so {"id": "x"} alone kills, deletes the folder and
                    // the entry, and quarantines when the setting is on.
                    const inventory::InstalledProgram record = placed_program(c.state, id);
                    refuse_store_app(record);
                    return quarantined_force_uninstall(record, all_programs(c.state), kill.value_or(true),
                                                       directory.value_or(true), registry.value_or(true),
                                                       permanent.value_or(false));
                }),
        command(
            "clean_leftovers", Runs::pool,
            args(req<std::vector<std::string>>("ids"), opt<bool>("permanent"), opt<std::string>("program")),
            [](CommandContext&, std::vector<std::string> ids, std::optional<bool> permanent,
               std::optional<std::string> program) {
                // permanent defaults to false and program to an empty string, so an unnamed
                // cleaning passes an empty program name.
                return leftover::clean_leftovers(
                    ids, leftover::CleanOptions{permanent.value_or(false), program.value_or("")});
            }),
        // A page loaded anew after a crash asks what its predecessor left running, then waits for
        // each end: the same answer the command itself gives.
        command("running_work", Runs::inline_, no_args,
                [](CommandContext& c) { return c.work != nullptr ? c.work->open() : core::Json::array(); }),
        command("wait_work", Runs::pool, args(req<std::uint32_t>("work")),
                [](CommandContext& c, std::uint32_t work) {
                    // With no work board in the context, wait_end is not called and the call ends
                    // as not found.
                    const std::optional<Outcome> end =
                        c.work != nullptr ? c.work->wait_end(work) : std::optional<Outcome>();
                    // An unknown work number and a missing board give the same not-found error.
                    if (!end) {
                        throw core::CommandError(std::string(work_not_found_text));
                    }
                    // A work that failed fails this call too, with its own error text.
                    if (!end->ok) {
                        throw core::CommandError(end->error);
                    }
                    // A finished success answers the result stored for it.
                    return end->result;
                }),
        command("list_quarantine", Runs::pool, no_args,
                [](CommandContext&) { return leftover::list_quarantine(); }),
        command("restore_quarantine", Runs::pool, args(req<std::string>("id")),
                [](CommandContext&, std::string id) { return leftover::restore_quarantine(id); }),
        command(
            "purge_quarantine", Runs::pool, args(opt<std::string>("id")),
            [](CommandContext&, std::optional<std::string> id) { return leftover::purge_quarantine(id); }),
        command("list_startup", Runs::pool, no_args,
                [](CommandContext& c) { return startup::list_startup(startup_hints(c.state)); }),
        command("set_startup_enabled", Runs::pool, args(req<std::string>("id"), req<bool>("enabled")),
                [](CommandContext& c, std::string id, bool enabled) {
                    // Hints are rebuilt from the shared state on each call, the same way
                    // list_startup builds them.
                    return startup::set_startup_enabled(startup_hints(c.state), id, enabled);
                }),
        command("remove_startup", Runs::pool, args(req<std::string>("id")),
                [](CommandContext& c, std::string id) {
                    return startup::remove_startup(startup_hints(c.state), id);
                }),
        command("open_startup_location", Runs::inline_, args(req<std::string>("path")),
                [](CommandContext&, std::string path) {
                    return startup::open_startup_location(path, system::system_launcher());
                }),
        command("create_restore_point", Runs::pool, args(opt<std::string>("description")),
                [](CommandContext&, std::optional<std::string> description) {
                    // running_elevated is passed as the elevation check, not called here.
                    return maintenance::create_restore_point(description, system::running_elevated);
                }),
        command("check_update", Runs::pool, no_args,
                [](CommandContext&) { return maintenance::check_update(); }),
    };
    return table;
}

} // namespace pimbel::bridge
