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

#include "bridge/program_commands.h"
#include "bridge/size_icon_commands.h"
#include "core/app_identity.h"
#include "inventory/folder_size.h"
#include "inventory/icon_render.h"
#include "inventory/registry_scan.h"

namespace pimbel::bridge {

const CommandTable& command_table() {
    static const CommandTable table = {
        command("list_programs", Runs::inline_, no_args,
                [](CommandContext& c) { return list_programs(c.state, inventory::scan_installed_programs); }),
        command("app_version", Runs::inline_, no_args,
                [](CommandContext&) { return std::string(core::app_version); }),
        command("compute_size", Runs::pool, args(req<std::string>("id")),
                [](CommandContext& c, std::string id) {
                    return compute_size(c.state, id, inventory::folder_size_bytes);
                }),
        command("get_program_icon", Runs::pool, args(req<std::string>("id"), opt<std::uint32_t>("size")),
                [](CommandContext& c, std::string id, std::optional<std::uint32_t> size) {
                    return get_program_icon(c.state, id, size, inventory::live_icon_candidates,
                                            inventory::render_first);
                }),
    };
    return table;
}

} // namespace pimbel::bridge
