/*
 * Applies the skip rules and value parsing that turn one Uninstall entry into an InstalledProgram.
 * evaluate_entry reads values through the injected reader and decodes string values with the env
 * lookup. It rejects entries that have no name, are system components, are child entries, are
 * updates, or lack any command or location. It then fills the record through the icon, date and
 * system-entry helpers. Last of all it rejects duplicates through the caller's seen set. Malformed
 * input falls back to 0 or to the text as given.
 */
#include "inventory/entry_rules.h"

#include <limits>

#include "core/quotes.h"
#include "core/text.h"

namespace pimbel::inventory {

namespace {

bool has_icon_extension(std::string_view path) {
    // Only these three extensions, compared ASCII case-insensitively, mark the text left of a
    // comma as an icon file.
    return path.size() >= 4 &&
           (core::ends_with_ascii_ci(path, ".exe") || core::ends_with_ascii_ci(path, ".ico") ||
            core::ends_with_ascii_ci(path, ".dll"));
}

} // namespace

std::int32_t parse_icon_index(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    // A lone sign, or empty text, reaches the check below with nothing left to read and answers 0.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos == text.size()) {
        return 0;
    }
    // Accumulate the magnitude in 64 bits; more than ten digits can only overflow.
    std::int64_t magnitude = 0;
    // For "-2147483648" the magnitude reaches 2147483648 and survives; negated, it fits.
    // "2147483648" also survives the loop but is rejected further down.
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') {
            return 0;
        }
        magnitude = magnitude * 10 + (c - '0');
        // The limit is max+1 so that INT32_MIN's magnitude is allowed. Checking after every digit
        // keeps the 64-bit sum from overflowing on long inputs.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return 0;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only a positive value can exceed the limit here, since negated magnitudes are at most max+1.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

std::pair<std::string, std::int32_t> parse_display_icon(std::string_view value) {
    const std::string_view s = core::trim(value);
    if (s.empty()) {
        return {"", 0};
    }
    // A quoted path takes the text between the quotes, and the index is whatever follows the
    // leading commas. For example, "\"C:\App\app.exe\",2" gives ("C:\App\app.exe", 2).
    if (s.front() == '"') {
        const std::size_t close = s.find('"', 1);
        // An opening quote with no closing one falls through to the unquoted handling.
        if (close != std::string_view::npos) {
            std::string_view rest = core::trim(s.substr(close + 1));
            while (!rest.empty() && rest.front() == ',') {
                rest.remove_prefix(1);
            }
            return {std::string(s.substr(1, close - 1)), parse_icon_index(core::trim(rest))};
        }
    }
    // The split is at the last comma, so "C:\a,b\app.exe,-101" gives the path "C:\a,b\app.exe" and
    // the index -101.
    const std::size_t comma = s.rfind(',');
    if (comma != std::string_view::npos) {
        const std::string_view left = core::unquote(s.substr(0, comma));
        // When the text left of the comma is not an icon file, the comma belongs to the path.
        // "C:\x,y\app" keeps the whole text, with index 0.
        if (has_icon_extension(left)) {
            return {std::string(left), parse_icon_index(core::trim(s.substr(comma + 1)))};
        }
    }
    return {std::string(core::trim(core::strip_quotes(s))), 0};
}

std::string rewrite_install_date(std::string_view date) {
    // The eight digits are split as four, two and two. Month and day values are not checked.
    if (date.size() != 8) {
        return std::string(date);
    }
    for (const char c : date) {
        if (c < '0' || c > '9') {
            return std::string(date);
        }
    }
    std::string out;
    out.reserve(10);
    out.append(date.substr(0, 4)).append("-").append(date.substr(4, 2)).append("-").append(date.substr(6, 2));
    return out;
}

bool is_system_entry(std::string_view name, std::string_view location) {
    // This is an ASCII case-insensitive prefix test with no separator check, so
    // "C:\WindowsApps\..." also matches. The name prefixes below are case-sensitive.
    if (location.size() >= 10 && core::starts_with_ascii_ci(location, "c:\\windows")) {
        return true;
    }
    return name.starts_with("Microsoft") || name.starts_with("Windows");
}

std::string dedupe_key(std::string_view name, std::string_view version, std::string_view uninstall) {
    std::string key;
    key.reserve(name.size() + version.size() + uninstall.size() + 2);
    // Publisher and hive are not part of the key. Entries equal in name, version and uninstall
    // command collapse into the first one evaluated with the same set.
    key.append(name).append("|").append(version).append("|").append(uninstall);
    return key;
}

std::optional<InstalledProgram> evaluate_entry(std::string_view tag, std::string_view subkey,
                                               const ValueReader& read, const core::EnvLookup& env,
                                               SeenSet& seen) {
    // An absent value stays nullopt, while a present but empty value becomes an empty string. The
    // presence checks below rely on this difference.
    const auto text = [&](std::string_view name) -> std::optional<std::string> {
        if (auto value = read(name)) {
            return core::decode_string_value(*value, env);
        }
        return std::nullopt;
    };
    const auto trimmed = [&](std::string_view name) {
        const auto value = text(name);
        return value ? std::string(core::trim(*value)) : std::string();
    };
    // A missing value reads as 0, so an absent SystemComponent never skips the entry.
    const auto number = [&](std::string_view name) -> std::uint32_t {
        const auto value = read(name);
        return value ? core::decode_dword_value(*value) : 0;
    };

    InstalledProgram p;
    p.name = trimmed("DisplayName");
    if (p.name.empty()) {
        return std::nullopt;
    }
    // Presence alone is enough here: even an empty ParentKeyName or ParentDisplayName skips the
    // entry.
    if (number("SystemComponent") == 1 || text("ParentKeyName") || text("ParentDisplayName")) {
        return std::nullopt;
    }
    // Whole value, not trimmed: "Hotfix " is a different release type.
    if (const auto release = text("ReleaseType"); release && (*release == "Update" || *release == "Hotfix")) {
        return std::nullopt;
    }
    p.uninstallString = trimmed("UninstallString");
    p.quietUninstallString = trimmed("QuietUninstallString");
    // Surrounding quotes are removed after trimming, so "\"C:\App\"" becomes C:\App.
    p.installLocation = std::string(core::unquote(trimmed("InstallLocation")));
    // At least one of the two commands, or an install location, must remain for a record to be
    // kept.
    if (p.uninstallString.empty() && p.quietUninstallString.empty() && p.installLocation.empty()) {
        return std::nullopt;
    }
    p.publisher = trimmed("Publisher");
    p.version = trimmed("DisplayVersion");
    p.installDate = rewrite_install_date(trimmed("InstallDate"));
    p.estimatedSizeKb = number("EstimatedSize");
    // A missing DisplayIcon parses as the empty text and gives ("", 0).
    std::tie(p.iconSource, p.iconIndex) = parse_display_icon(text("DisplayIcon").value_or(""));
    p.system = is_system_entry(p.name, p.installLocation);
    // The dedupe key is inserted only after every other rule has passed, so a skipped entry never
    // claims a key.
    if (!seen.insert(dedupe_key(p.name, p.version, p.uninstallString)).second) {
        return std::nullopt;
    }
    p.id.reserve(tag.size() + 1 + subkey.size());
    // The id has the form "tag:subkey".
    p.id.append(tag).append(":").append(subkey);
    p.hive = std::string(tag);
    return p;
}

} // namespace pimbel::inventory
