/*
 * Reads and writes the user settings object. settings_from_json starts from the defaults and
 * overwrites each field found under its key, running it through a converter that checks its type
 * and, for days, theme and scan period, its allowed values. Any converter failure rejects the
 * whole object rather than dropping that one field. to_json writes every field back under the same
 * key, so a saved file always holds all thirteen keys.
 */
#include "store/settings.h"

#include "core/json_values.h"
#include "core/strict_json.h"

namespace pimbel::store {

namespace {

// A missing key leaves the field at its default; a key of another JSON type fails the whole read.
template <typename T>
bool read_field(const core::Json& object, const char* key, T& field,
                std::optional<T> (*convert)(const core::Json&)) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    // The converter is the only check on the value: core::json_bool for flags, json_days for the
    // day count, and so on.
    auto value = convert(*it);
    if (!value) {
        return false;
    }
    field = std::move(*value);
    return true;
}

// A whole number of days in the range the page offers.
std::optional<std::uint32_t> json_days(const core::Json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    const auto days = value.get<std::int64_t>();
    // 0 and 366 are rejected; 1 and 365 are kept. The check on the signed value also keeps the
    // cast below from wrapping a negative number.
    if (days < 1 || days > 365) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(days);
}

// One of the three themes the page offers.
std::optional<std::string> json_theme(const core::Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    std::string theme = value.get<std::string>();
    // The comparison is exact, so "Dark" or "DARK" fails the whole settings read.
    if (theme != "light" && theme != "dark" && theme != "system") {
        return std::nullopt;
    }
    return theme;
}

// One of the scan periods the page offers.
std::optional<std::string> json_scan_period(const core::Json& value) {
    auto text = core::json_string(value);
    // As with the theme, only the exact lower-case words pass.
    if (!text || (*text != "off" && *text != "weekly" && *text != "monthly")) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<Settings> settings_from_json(const core::Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    Settings settings;
    // The && chain stops at the first field that fails, and the function then answers none, so a
    // partly filled Settings never escapes.
    const bool ok =
        read_field(value, "autoScanLeftover", settings.autoScanLeftover, core::json_bool) &&
        read_field(value, "createRestorePoint", settings.createRestorePoint, core::json_bool) &&
        read_field(value, "saveHistory", settings.saveHistory, core::json_bool) &&
        read_field(value, "updateEndpoint", settings.updateEndpoint, core::json_string) &&
        read_field(value, "killBeforeUninstall", settings.killBeforeUninstall, core::json_bool) &&
        read_field(value, "forceConfirm", settings.forceConfirm, core::json_bool) &&
        read_field(value, "ignoreList", settings.ignoreList, core::json_string_list) &&
        read_field(value, "quietUninstall", settings.quietUninstall, core::json_bool) &&
        read_field(value, "quarantineBeforeClean", settings.quarantineBeforeClean, core::json_bool) &&
        read_field(value, "quarantineDays", settings.quarantineDays, json_days) &&
        read_field(value, "theme", settings.theme, json_theme) &&
        read_field(value, "minimizeToTray", settings.minimizeToTray, core::json_bool) &&
        read_field(value, "autoScan", settings.autoScan, json_scan_period);
    if (!ok) {
        return std::nullopt;
    }
    return settings;
}

std::optional<Settings> parse_settings(std::string_view text) {
    const auto value = core::parse_json_strict(text);
    if (!value) {
        return std::nullopt;
    }
    return settings_from_json(*value);
}

core::Json to_json(const Settings& settings) {
    core::Json object = core::Json::object();
    object["autoScanLeftover"] = settings.autoScanLeftover;
    object["createRestorePoint"] = settings.createRestorePoint;
    object["saveHistory"] = settings.saveHistory;
    object["updateEndpoint"] = settings.updateEndpoint;
    object["killBeforeUninstall"] = settings.killBeforeUninstall;
    object["forceConfirm"] = settings.forceConfirm;
    // Built element by element, so an empty ignore list is written as [] rather than being left
    // out.
    object["ignoreList"] = core::Json::array();
    for (const std::string& path : settings.ignoreList) {
        object["ignoreList"].push_back(path);
    }
    object["quietUninstall"] = settings.quietUninstall;
    object["quarantineBeforeClean"] = settings.quarantineBeforeClean;
    object["quarantineDays"] = settings.quarantineDays;
    object["theme"] = settings.theme;
    object["minimizeToTray"] = settings.minimizeToTray;
    object["autoScan"] = settings.autoScan;
    return object;
}

std::string serialize_settings(const Settings& settings) {
    // The same object that get_settings sends to the page is what goes into settings.json and into
    // the diagnostics report.
    return core::dump_pretty(to_json(settings));
}

} // namespace pimbel::store
