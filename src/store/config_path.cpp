/*
 * Joins the APPDATA value and the folder name with exactly one separator.
 */
#include "store/config_path.h"

namespace pimbel::store {

std::string config_folder_path(const std::optional<std::string>& appdata) {
    if (!appdata || appdata->empty()) {
        return config_folder_name;
    }
    std::string path = *appdata;
    // For example, "C:\Data" and "C:\Data\" both give "C:\Data\PimbelUninstaller".
    if (path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    return path + config_folder_name;
}

} // namespace pimbel::store
