/*
 * Builds program-list records for the current user's packaged apps and removes such apps, both
 * through PowerShell runs whose scripts come from the listing and removal helpers. list_store_apps
 * runs the listing script and parses its output into package entries. It keeps the listed ones and
 * turns each into a record from its AppxManifest.xml display texts and logo, plus the install
 * folder's creation date. remove_store_app checks the record's id against the identity grammar
 * before any script is built. The icon, logo and leftover functions work from a record already
 * built: its iconSource, and the per-user data folder under LOCALAPPDATA.
 */
#include "packaged/store_apps.h"

#include <windows.h>

#include <chrono>
#include <cstdio>

#include "core/base64.h"
#include "core/command_error.h"
#include "core/json.h"
#include "core/text.h"
#include "leftover/ignore_list.h"
#include "leftover/leftover_item.h"
#include "maintenance/powershell_runner.h"
#include "packaged/logo_choice.h"
#include "packaged/manifest_reader.h"
#include "packaged/package_listing.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/measure_folder.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "store/store_files.h"

namespace pimbel::packaged {

namespace {

// Time the listing run may take before it counts as timed out.
constexpr std::chrono::minutes listing_limit{2};
// Removing a large package can take minutes; past this the flow reports and stops waiting.
constexpr std::chrono::minutes removal_limit{10};
// Logos above 4 MiB (4 << 20 = 4,194,304 bytes) are not turned into data URLs, which base64 would
// make a third larger again.
constexpr std::size_t largest_logo = 4U << 20;

// Prefers PowerShell's own error output, trimmed; only when that is blank does the text fall back
// to the exit code, e.g. "PowerShell exit code 1".
std::string error_detail(const maintenance::PowerShellRun& run) {
    const std::string_view err = core::trim(run.err);
    if (!err.empty()) {
        return std::string(err);
    }
    return "PowerShell exit code " + std::to_string(run.exit_code);
}

// "YYYY-MM-DD" of the folder's creation in local time; empty when it cannot be read.
std::string creation_date(const std::string& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    SYSTEMTIME time{};
    // An empty folder is refused before any call, and each later step that fails also yields the
    // empty text.
    if (folder.empty() ||
        !GetFileAttributesExW(platform::to_wide(folder).c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftCreationTime, &local) || !FileTimeToSystemTime(&local, &time)) {
        return {};
    }
    // snprintf truncates rather than overflows, and 16 bytes hold a five-digit year with month,
    // day, dashes and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(time.wYear),
                  static_cast<unsigned>(time.wMonth), static_cast<unsigned>(time.wDay));
    return text;
}

// A relative path inside the package: no drive, no root, no ".." segment.
bool stays_inside(std::string_view relative) {
    // A leading separator names a root, and a colon may be a drive letter or a stream name, so
    // both are refused outright.
    if (relative.empty() || relative.front() == '\\' || relative.front() == '/' ||
        relative.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t pos = 0;
    // Walks segments split on either slash: "images\..\x.png" yields "images", then "..", which
    // refuses it. Only the exact segment ".." is refused, so a name such as "..x" passes.
    while (pos <= relative.size()) {
        const std::size_t cut = relative.find_first_of("\\/", pos);
        const std::string_view part =
            relative.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos);
        if (part == "..") {
            return false;
        }
        if (cut == std::string_view::npos) {
            break;
        }
        pos = cut + 1;
    }
    return true;
}

// Names of the plain files directly in the folder, subfolders left out; a folder that cannot be
// opened gives an empty list.
std::vector<std::string> files_in(const std::wstring& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data{};
    const platform::unique_find_handle find{FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic,
                                                             &data, FindExSearchNameMatch, nullptr, 0)};
    if (!find) {
        return names;
    }
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(platform::from_wide(data.cFileName));
        }
    } while (FindNextFileW(find.get(), &data));
    return names;
}

// The logo file at the scale the list draws best; empty when the package has none.
std::string logo_path(const std::string& install_location, std::string relative) {
    // The split below looks only for backslashes, so forward slashes from the manifest are turned
    // into backslashes first.
    for (char& c : relative) {
        if (c == '/') {
            c = '\\';
        }
    }
    if (install_location.empty() || !stays_inside(relative)) {
        return {};
    }
    // Splits at the last separator: "Assets\Logo.png" searches <install>\Assets for "Logo.png",
    // while a bare "Logo.png" searches the install folder itself. The file choose_logo_file picks
    // from that listing becomes the path, not the manifest name.
    const std::size_t cut = relative.rfind('\\');
    const std::string subfolder = cut == std::string::npos ? std::string() : relative.substr(0, cut);
    const std::string name = cut == std::string::npos ? relative : relative.substr(cut + 1);
    const std::string folder = subfolder.empty() ? install_location : install_location + "\\" + subfolder;
    const auto chosen = choose_logo_file(name, files_in(platform::to_wide(folder)));
    return chosen ? folder + "\\" + *chosen : std::string();
}

// Without an install location or a readable manifest the record is still built, with empty texts
// and no logo, so the package stays in the list.
inventory::InstalledProgram record_of(const PackageEntry& entry) {
    ManifestTexts texts;
    std::string logo;
    if (!entry.install_location.empty()) {
        if (const auto fields =
                read_manifest(platform::to_wide(entry.install_location + "\\AppxManifest.xml"))) {
            // The full and identity names go along because a manifest text may be a resource
            // reference resolved against them.
            texts.display_name =
                resolve_manifest_text(entry.full_name, entry.identity.name, fields->display_name);
            texts.publisher_display_name =
                resolve_manifest_text(entry.full_name, entry.identity.name, fields->publisher_display_name);
            logo = logo_path(entry.install_location, fields->logo);
        }
    }
    return store_app_record(entry, texts, std::move(logo), creation_date(entry.install_location));
}

} // namespace

// A run is first passed to require_exited with a failure text and a timeout text. A nonzero exit
// then throws with PowerShell's error, and output that does not parse as a listing throws too.
// Only after that are entries filtered by is_listed_package and turned into records in the
// listing's order.
std::vector<inventory::InstalledProgram> list_store_apps() {
    const maintenance::PowerShellRun run = maintenance::run_powershell(listing_script(), listing_limit);
    maintenance::require_exited(run, "读取应用商店应用失败：", "读取应用商店应用超时，请稍后重试。");
    if (run.exit_code != 0) {
        throw core::CommandError("读取应用商店应用失败：" + error_detail(run));
    }
    const auto entries = parse_package_listing(run.out);
    if (!entries) {
        throw core::CommandError("读取应用商店应用失败：PowerShell 的输出不是应用列表。");
    }
    std::vector<inventory::InstalledProgram> records;
    for (const PackageEntry& entry : *entries) {
        if (is_listed_package(entry)) {
            records.push_back(record_of(entry));
        }
    }
    return records;
}

// Only ids that begin with the store tag and a colon are checked; every other id passes untouched,
// so any record may be run through it.
void refuse_malformed_store_app_id(std::string_view id) {
    if (id.starts_with(std::string(store_app_tag) + ":") && !store_app_identity(id)) {
        throw core::CommandError("应用包名不符合 Windows 的包名格式，已拒绝执行。");
    }
}

bool is_store_app(const inventory::InstalledProgram& record) {
    return record.hive == store_app_tag;
}

// The identity is checked twice: once through refuse_malformed_store_app_id, which fires only for
// tagged ids, and again directly, which also rejects an id without the tag.
uninstall::UninstallResult remove_store_app(const inventory::InstalledProgram& record) {
    refuse_malformed_store_app_id(record.id);
    const auto identity = store_app_identity(record.id);
    if (!identity) {
        throw core::CommandError("应用包名不符合 Windows 的包名格式，已拒绝执行。");
    }
    // System packages are refused before any PowerShell run.
    if (record.system) {
        throw core::CommandError("该应用是 Windows 的系统组件，Windows 不允许卸载它。");
    }
    // Drops the tag and the colon after it, leaving the package full name.
    const std::string full_name = record.id.substr(store_app_tag.size() + 1);
    const auto script = removal_script(full_name);
    const auto command = removal_command(full_name);
    // Either builder refusing the name stops the removal before anything runs.
    if (!script || !command) {
        throw core::CommandError("应用包名不符合 Windows 的包名格式，已拒绝执行。");
    }
    // Elapsed time covers only the PowerShell run and is measured on the steady clock, so a change
    // of the wall clock cannot distort it.
    const auto start = std::chrono::steady_clock::now();
    const maintenance::PowerShellRun run = maintenance::run_powershell(*script, removal_limit);
    maintenance::require_exited(run, "卸载应用失败：",
                                "卸载应用超时：Windows 仍在处理，请稍后刷新列表查看。");
    if (run.exit_code != 0) {
        throw core::CommandError("卸载应用失败：" + error_detail(run));
    }
    uninstall::UninstallResult result;
    result.exitCode = 0;
    result.elapsedMs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    // The result reports the command text, while the script is what actually ran.
    result.command = *command;
    return result;
}

// At most one candidate, the record's iconSource at index 0; a record without one has no
// candidate.
std::vector<inventory::IconCandidate> store_app_icon_candidates(const inventory::InstalledProgram& record) {
    if (record.iconSource.empty()) {
        return {};
    }
    return {inventory::IconCandidate{record.iconSource, 0}};
}

// Only the first candidate is ever tried.
std::optional<std::string> render_store_app_logo(const std::vector<inventory::IconCandidate>& candidates) {
    if (candidates.empty()) {
        return std::nullopt;
    }
    const auto bytes = platform::read_whole_file(platform::to_wide(candidates.front().path));
    constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";
    // Refuses unreadable files, files past largest_logo, and anything that does not begin with the
    // eight-byte PNG signature, so a renamed or oversized file never becomes a data URL.
    if (!bytes || bytes->size() > largest_logo || !bytes->starts_with(png_signature)) {
        return std::nullopt;
    }
    return "data:image/png;base64," + core::base64_encode(*bytes);
}

// Only a store record whose id passes the identity grammar gets a folder, named by its package
// family.
std::optional<std::string> store_app_data_folder(const inventory::InstalledProgram& record) {
    const auto identity = is_store_app(record) ? store_app_identity(record.id) : std::nullopt;
    if (!identity) {
        return std::nullopt;
    }
    const auto local = platform::get_environment_variable("LOCALAPPDATA");
    // An unset or empty variable gives none, so a rootless "\Packages\..." path is never produced.
    if (!local || local->empty()) {
        return std::nullopt;
    }
    return *local + "\\Packages\\" + family_name_of(*identity);
}

// Answers an empty JSON array, or an array holding the one data folder.
core::Json store_app_leftovers(const inventory::InstalledProgram& record) {
    core::Json items = core::Json::array();
    const auto folder = store_app_data_folder(record);
    if (!folder) {
        return items;
    }
    // A link in its place is not the package's data: it is left alone.
    const DWORD attributes = GetFileAttributesW(platform::to_wide(*folder).c_str());
    // Missing paths, plain files, reparse points and ignored folders all give the empty array; the
    // ignore list is loaded from the settings on each call.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        leftover::is_ignored(*folder, store::load_settings().ignoreList)) {
        return items;
    }
    // Size and file count come from measure_folder, and the item id is the path prefixed with
    // "fs|".
    const platform::FolderMeasure measure = platform::measure_folder(*folder);
    items.push_back(leftover::to_json(
        leftover::LeftoverItem{"fs|" + *folder, std::string(leftover::kind_folder), *folder, measure.sizeKb,
                               measure.count, std::string(leftover::confidence_high)}));
    return items;
}

} // namespace pimbel::packaged
