/*
 * Places settings.json and history.json in the configuration folder and moves them between disk
 * and memory. Every path built by file_in_config_folder passes through config_folder, which
 * creates the folder. load_saved_settings is the exception: it only reads. Loaders turn a missing
 * or faulty file into defaults or an empty history, and savers hand the writer's Result back to
 * the caller.
 */
#include "store/store_files.h"

#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "store/config_path.h"

namespace pimbel::store {

namespace {

std::wstring file_in_config_folder(const char* name) {
    // Calls config_folder, so each load or save of settings.json or history.json creates the
    // folder if it is missing.
    return platform::to_wide(config_folder()) + L"\\" + platform::to_wide(name);
}

} // namespace

std::string config_folder() {
    const std::string path = config_folder_path(platform::get_environment_variable("APPDATA"));
    // The path is answered even when the folder could not be made.
    platform::create_folders(platform::to_wide(path));
    return path;
}

Settings load_settings() {
    const auto text = platform::read_whole_file(file_in_config_folder("settings.json"));
    if (!text) {
        return Settings{};
    }
    // A file that exists but does not parse gives the defaults, the same as a missing file.
    return parse_settings(*text).value_or(Settings{});
}

Settings load_saved_settings() {
    // Repeats the path by hand instead of calling file_in_config_folder, so that no folder is
    // created.
    const std::wstring file =
        platform::to_wide(config_folder_path(platform::get_environment_variable("APPDATA"))) +
        L"\\settings.json";
    const auto text = platform::read_whole_file(file);
    if (!text) {
        return Settings{};
    }
    return parse_settings(*text).value_or(Settings{});
}

platform::Result<void> save_settings_file(const Settings& settings) {
    return platform::write_file_atomically(file_in_config_folder("settings.json"),
                                           serialize_settings(settings));
}

std::vector<HistoryEntry> load_history() {
    const auto text = platform::read_whole_file(file_in_config_folder("history.json"));
    if (!text) {
        return {};
    }
    return parse_history(*text);
}

platform::Result<void> save_history_file(const std::vector<HistoryEntry>& history) {
    return platform::write_file_atomically(file_in_config_folder("history.json"), serialize_history(history));
}

std::string write_failure_text(std::uint32_t code) {
    return "写入失败：" + platform::system_error_text(code);
}

} // namespace pimbel::store
