/*
 * Reads and writes the time of the last background leftover scan in autoscan.json. The parse and
 * serialize pair handles the text alone, and the load and save pair adds the file path under the
 * configuration folder. Loading only reads, and saving goes through config_folder, so the folder
 * is made only when a record is written.
 */
#include "store/scan_record.h"

#include "core/json.h"
#include "core/strict_json.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/wide.h"
#include "store/config_path.h"
#include "store/store_files.h"

namespace pimbel::store {

namespace {

constexpr char record_file[] = "autoscan.json";

} // namespace

std::optional<std::int64_t> parse_scan_record(std::string_view text) {
    const auto value = core::parse_json_strict(text);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    const auto last = value->find("lastScan");
    // Only a JSON integer counts: {"lastScan": 1.5} or a quoted number reads as none.
    if (last == value->end() || !last->is_number_integer()) {
        return std::nullopt;
    }
    return last->get<std::int64_t>();
}

std::string serialize_scan_record(std::int64_t last_scan) {
    core::Json object = core::Json::object();
    object["lastScan"] = last_scan;
    return core::dump_pretty(object);
}

std::optional<std::int64_t> load_last_auto_scan() {
    // Builds the path from config_folder_path directly, so a background read never creates the
    // configuration folder.
    const std::wstring file =
        platform::to_wide(config_folder_path(platform::get_environment_variable("APPDATA"))) + L"\\" +
        platform::to_wide(record_file);
    const auto text = platform::read_whole_file(file);
    if (!text) {
        return std::nullopt;
    }
    return parse_scan_record(*text);
}

platform::Result<void> save_last_auto_scan(std::int64_t utc_seconds) {
    // config_folder creates the folder first, so the first save works on a fresh profile.
    return platform::write_file_atomically(platform::to_wide(config_folder()) + L"\\" +
                                               platform::to_wide(record_file),
                                           serialize_scan_record(utc_seconds));
}

} // namespace pimbel::store
