// The user settings: defaults, strict reading from JSON and the exact text of settings.json.
// Reading answers nothing on any fault (wrong type, repeated key, trailing text); callers choose the
// fallback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::store {

// The product has no public update site yet; this reserved name never resolves.
inline constexpr std::string_view default_update_endpoint = "https://pimbelclean.example/latest.json";

struct Settings {
    bool autoScanLeftover = true;
    bool createRestorePoint = true;
    bool saveHistory = true;
    std::string updateEndpoint{default_update_endpoint};
    bool killBeforeUninstall = true;
    bool forceConfirm = true;
    std::vector<std::string> ignoreList;
    // Batch uninstalls run each program's uninstaller without its wizard where it has a way to.
    bool quietUninstall = false;
    // Cleaning and forced removal move what they take into the quarantine, from where it can be put
    // back, instead of deleting it.
    bool quarantineBeforeClean = true;
    // Whole days a quarantine record is kept before it is deleted for good (1 to 365).
    std::uint32_t quarantineDays = 7;
    // The page's colours: "light", "dark", or "system" to follow Windows' app theme.
    std::string theme{"light"};
    // The window's × leaves the program in the notification area instead of ending it.
    bool minimizeToTray = false;
    // How often leftovers are scanned in the background: "off", "weekly" or "monthly".
    std::string autoScan{"off"};

    bool operator==(const Settings&) const = default;
};

// Missing keys take their defaults and unknown keys are ignored; anything but an object of the right
// shape answers nothing. Repeated keys cannot be seen here: parse_settings or the caller's parser finds them.
std::optional<Settings> settings_from_json(const core::Json& value);

std::optional<Settings> parse_settings(std::string_view text);

core::Json to_json(const Settings& settings);

// Pretty form, two-space indentation, no line feed after the closing brace.
std::string serialize_settings(const Settings& settings);

} // namespace pimbel::store
