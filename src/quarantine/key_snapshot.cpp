/*
 * Converts a registry key snapshot to JSON and back. Names are stored as hex of their UTF-16
 * units, low byte first, and value data as lowercase hex; subkeys nest as arrays of the same
 * shape. Reading is strict: any missing member, wrong type or bad hex rejects the whole tree.
 * snapshot_entry_count counts each key and value in a tree.
 */
#include "quarantine/key_snapshot.h"

#include "core/json_values.h"
#include "core/strict_json.h"

namespace pimbel::quarantine {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Each byte becomes two lowercase digits, high nibble first: byte 0x3A becomes "3a".
std::string to_hex(const std::uint8_t* bytes, std::size_t size) {
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += hex_digits[bytes[i] >> 4];
        text += hex_digits[bytes[i] & 0xF];
    }
    return text;
}

// Only lowercase digits are accepted, matching what to_hex writes; 'A' answers -1 and so rejects
// the text.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::vector<std::uint8_t>> from_hex(const core::Json& json) {
    const auto text = core::json_string(json);
    // An odd length cannot hold whole bytes; an empty string gives zero bytes.
    if (!text || text->size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text->size() / 2);
    for (std::size_t i = 0; i < text->size(); i += 2) {
        const int high = hex_value((*text)[i]);
        const int low = hex_value((*text)[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// Each UTF-16 unit is written low byte first: 'A' (0x0041) becomes "4100", so any unit, including
// an unpaired surrogate, comes back unchanged.
std::string name_hex(const std::u16string& name) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : name) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return to_hex(bytes.data(), bytes.size());
}

std::optional<std::u16string> name_from_hex(const core::Json& json) {
    const auto bytes = from_hex(json);
    // Each unit needs two bytes: "410" already fails in from_hex for its odd length, while "41"
    // holds one byte and fails here.
    if (!bytes || bytes->size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string name;
    for (std::size_t i = 0; i < bytes->size(); i += 2) {
        name += static_cast<char16_t>((*bytes)[i] | (*bytes)[i + 1] << 8);
    }
    return name;
}

} // namespace

core::Json to_json(const KeySnapshot& key) {
    core::Json json = core::Json::object();
    json["name"] = name_hex(key.name);
    json["link"] = key.link;
    json["time"] = key.write_time;
    json["values"] = core::Json::array();
    for (const ValueSnapshot& value : key.values) {
        json["values"].push_back({{"name", name_hex(value.name)},
                                  {"type", value.type},
                                  {"data", to_hex(value.data.data(), value.data.size())}});
    }
    json["subkeys"] = core::Json::array();
    for (const KeySnapshot& subkey : key.subkeys) {
        json["subkeys"].push_back(to_json(subkey));
    }
    return json;
}

std::optional<KeySnapshot> key_from_json(const core::Json& json) {
    if (!json.is_object() || !json.contains("name") || !json.contains("link") || !json.contains("values") ||
        !json.contains("subkeys") || !json["values"].is_array() || !json["subkeys"].is_array()) {
        return std::nullopt;
    }
    KeySnapshot key;
    const auto name = name_from_hex(json["name"]);
    const auto link = core::json_bool(json["link"]);
    if (!name || !link) {
        return std::nullopt;
    }
    key.name = *name;
    key.link = *link;
    // Trees written before the time was kept have none: it stays unknown.
    if (json.contains("time")) {
        // A time that is present but not an unsigned number rejects the tree rather than being
        // ignored.
        if (!json["time"].is_number_unsigned()) {
            return std::nullopt;
        }
        key.write_time = json["time"].get<std::uint64_t>();
    }
    // A value entry needs all three members, and its type must be an unsigned number, which is
    // read as 32 bits.
    for (const core::Json& entry : json["values"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry.contains("type") ||
            !entry.contains("data") || !entry["type"].is_number_unsigned()) {
            return std::nullopt;
        }
        const auto value_name = name_from_hex(entry["name"]);
        const auto data = from_hex(entry["data"]);
        if (!value_name || !data) {
            return std::nullopt;
        }
        key.values.push_back({*value_name, entry["type"].get<std::uint32_t>(), *data});
    }
    for (const core::Json& entry : json["subkeys"]) {
        // Subkeys keep the order they have in the array.
        auto subkey = key_from_json(entry);
        if (!subkey) {
            return std::nullopt;
        }
        key.subkeys.push_back(std::move(*subkey));
    }
    return key;
}

// Text that is not strict JSON fails just like a malformed tree, and the caller cannot tell the
// two apart.
std::optional<KeySnapshot> parse_key_snapshot(std::string_view text) {
    const auto value = core::parse_json_strict(text);
    if (!value) {
        return std::nullopt;
    }
    return key_from_json(*value);
}

// Counts the key itself and each of its values, then adds the same for every subkey: a key with
// two values and one empty subkey counts 1 + 2 + 1 = 4.
std::uint64_t snapshot_entry_count(const KeySnapshot& key) {
    std::uint64_t count = 1 + key.values.size();
    for (const KeySnapshot& subkey : key.subkeys) {
        count += snapshot_entry_count(subkey);
    }
    return count;
}

} // namespace pimbel::quarantine
