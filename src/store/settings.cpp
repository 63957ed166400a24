#include "store/settings.h"

#include "core/strict_json.h"

namespace pimbel::store {

namespace {

bool read_bool(const core::Json& object, const char* key, bool& field) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_boolean()) {
        return false;
    }
    field = it->get<bool>();
    return true;
}

bool read_string(const core::Json& object, const char* key, std::string& field) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_string()) {
        return false;
    }
    field = it->get<std::string>();
    return true;
}

bool read_string_list(const core::Json& object, const char* key, std::vector<std::string>& field) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_array()) {
        return false;
    }
    std::vector<std::string> items;
    for (const core::Json& item : *it) {
        if (!item.is_string()) {
            return false;
        }
        items.push_back(item.get<std::string>());
    }
    field = std::move(items);
    return true;
}

} // namespace

std::optional<Settings> settings_from_json(const core::Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    Settings settings;
    const bool ok = read_bool(value, "autoScanLeftover", settings.autoScanLeftover) &&
                    read_bool(value, "createRestorePoint", settings.createRestorePoint) &&
                    read_bool(value, "saveHistory", settings.saveHistory) &&
                    read_string(value, "updateEndpoint", settings.updateEndpoint) &&
                    read_bool(value, "killBeforeUninstall", settings.killBeforeUninstall) &&
                    read_bool(value, "forceConfirm", settings.forceConfirm) &&
                    read_string_list(value, "ignoreList", settings.ignoreList);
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
    object["ignoreList"] = core::Json::array();
    for (const std::string& path : settings.ignoreList) {
        object["ignoreList"].push_back(path);
    }
    return object;
}

std::string serialize_settings(const Settings& settings) {
    return core::dump_pretty(to_json(settings));
}

} // namespace pimbel::store
