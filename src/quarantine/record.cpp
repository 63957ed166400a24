/*
 * Converts records to and from JSON, makes and checks record ids, and answers expiry and held
 * size. Each enum is written as text by its position in a name table, and read back by looking
 * that text up in the same table. Reading is all or nothing: a missing key, a wrong type, a
 * malformed id or any bad item makes the whole record unreadable. The writers emit every key the
 * readers demand, so serialize_record output parses back through parse_record.
 */
#include "quarantine/record.h"

#include <array>
#include <cstdio>

#include "core/json_values.h"
#include "core/strict_json.h"
#include "core/utc_time.h"

namespace pimbel::quarantine {

namespace {

// Indexes by the enum's underlying value, so each table must list names in the enum's declaration
// order.
template <typename E, std::size_t N> const char* name_of(E value, const std::array<const char*, N>& names) {
    return names[static_cast<std::size_t>(value)];
}

// Maps text back to the enum at the matching position. A non-string value or unknown text yields
// nullopt, which makes the whole read fail.
template <typename E, std::size_t N>
std::optional<E> value_of(const core::Json& json, const std::array<const char*, N>& names) {
    const auto text = core::json_string(json);
    if (!text) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (*text == names[i]) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

// Order matches ItemKind, ItemState, RecordKind and RecordState. Reordering either side silently
// changes what stored records mean.
constexpr std::array<const char*, 2> item_kinds = {"fs", "reg"};
constexpr std::array<const char*, 4> item_states = {"moving", "moved", "restoring", "restored"};
constexpr std::array<const char*, 2> record_kinds = {"clean", "force"};
constexpr std::array<const char*, 4> record_states = {"moving", "kept", "restoring", "purging"};

// Accepts any non-negative integer however the parser typed it. For example, 5 is accepted, -1 is
// rejected, and 1.5 is rejected because it is not an integer.
std::optional<std::uint64_t> json_u64(const core::Json& value) {
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        return std::nullopt;
    }
    return value.get<std::uint64_t>();
}

// Every key is required: a record is only written by us, and a half-known one is not acted on.
template <typename T, typename Convert>
bool read(const core::Json& object, const char* key, T& field, Convert convert) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return false;
    }
    // The converter answers an optional, or anything testable and dereferenceable; its payload is
    // cast into the field's type.
    auto value = convert(*it);
    if (!value) {
        return false;
    }
    field = static_cast<T>(*value);
    return true;
}

core::Json item_json(const Item& item) {
    core::Json json = core::Json::object();
    json["kind"] = name_of(item.kind, item_kinds);
    json["id"] = item.id;
    json["path"] = item.path;
    json["stored"] = item.stored;
    json["hive"] = item.hive;
    json["key"] = item.key;
    json["directory"] = item.directory;
    json["attributes"] = item.attributes;
    json["creationTime"] = item.creation_time;
    json["accessTime"] = item.access_time;
    json["writeTime"] = item.write_time;
    json["sizeKb"] = item.sizeKb;
    json["count"] = item.count;
    json["state"] = name_of(item.state, item_states);
    return json;
}

std::optional<Item> item_from_json(const core::Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    Item item;
    // The && chain stops at the first key that is missing or has the wrong type, and the item is
    // rejected.
    const bool ok =
        read(json, "kind", item.kind,
             [](const core::Json& j) { return value_of<ItemKind>(j, item_kinds); }) &&
        read(json, "id", item.id, core::json_string) && read(json, "path", item.path, core::json_string) &&
        read(json, "stored", item.stored, core::json_string) &&
        read(json, "hive", item.hive, core::json_string) && read(json, "key", item.key, core::json_string) &&
        read(json, "directory", item.directory, core::json_bool) &&
        read(json, "attributes", item.attributes, json_u64) &&
        read(json, "creationTime", item.creation_time, json_u64) &&
        read(json, "accessTime", item.access_time, json_u64) &&
        read(json, "writeTime", item.write_time, json_u64) && read(json, "sizeKb", item.sizeKb, json_u64) &&
        read(json, "count", item.count, json_u64) && read(json, "state", item.state, [](const core::Json& j) {
            return value_of<ItemState>(j, item_states);
        });
    if (!ok) {
        return std::nullopt;
    }
    return item;
}

} // namespace

core::Json to_json(const Record& record) {
    core::Json json = core::Json::object();
    json["id"] = record.id;
    json["kind"] = name_of(record.kind, record_kinds);
    json["program"] = record.program;
    json["created"] = record.created;
    json["state"] = name_of(record.state, record_states);
    json["items"] = core::Json::array();
    for (const Item& item : record.items) {
        json["items"].push_back(item_json(item));
    }
    return json;
}

std::optional<Record> record_from_json(const core::Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    Record record;
    // Unlike the item counters, the creation time is a signed count of seconds, so any integer is
    // taken.
    const auto created = [](const core::Json& v) -> std::optional<std::int64_t> {
        if (!v.is_number_integer()) {
            return std::nullopt;
        }
        return v.get<std::int64_t>();
    };
    // The id is validated as soon as it is read because it names a folder on disk.
    const bool ok = read(json, "id", record.id, core::json_string) && is_record_id(record.id) &&
                    read(json, "kind", record.kind,
                         [](const core::Json& j) { return value_of<RecordKind>(j, record_kinds); }) &&
                    read(json, "program", record.program, core::json_string) &&
                    read(json, "created", record.created, created) &&
                    read(json, "state", record.state,
                         [](const core::Json& j) { return value_of<RecordState>(j, record_states); });
    const auto items = json.find("items");
    if (!ok || items == json.end() || !items->is_array()) {
        return std::nullopt;
    }
    // One unreadable item rejects the whole record, never a partial one.
    for (const core::Json& entry : *items) {
        auto item = item_from_json(entry);
        if (!item) {
            return std::nullopt;
        }
        record.items.push_back(std::move(*item));
    }
    return record;
}

std::optional<Record> parse_record(std::string_view text) {
    const auto value = core::parse_json_strict(text);
    if (!value) {
        return std::nullopt;
    }
    return record_from_json(*value);
}

std::string serialize_record(const Record& record) {
    return core::dump_pretty(to_json(record));
}

// The stamp "2026-12-17T02:03:04Z" loses its '-' and ':' to become "20261217T020304Z". Sequence 1
// adds "-0001", and sequence 12345 wraps to "-2345".
std::string record_id(std::int64_t created, std::uint32_t sequence) {
    std::string stamp = core::format_utc_stamp(created); // 2026-12-17T02:03:04Z
    std::string compact;
    for (const char c : stamp) {
        if (c != '-' && c != ':') {
            compact += c;
        }
    }
    char number[16];
    // With at most four digits after the dash, the text is six characters with its terminator,
    // well inside the buffer.
    std::snprintf(number, sizeof number, "-%04u", static_cast<unsigned>(sequence % 10000));
    return compact + number;
}

bool is_record_id(std::string_view text) {
    // yyyymmddThhmmssZ-nnnn
    if (text.size() != 21 || text[8] != 'T' || text[15] != 'Z' || text[16] != '-') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 15 || i == 16) {
            continue;
        }
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Days are counted in seconds: 30 days is 2592000. With 0 days, any record whose creation time is
// not after now counts as expired.
bool is_expired(const Record& record, std::int64_t now, std::uint32_t days) {
    return now - record.created >= static_cast<std::int64_t>(days) * 86400;
}

bool is_held(const Item& item) {
    return item.state == ItemState::moved || item.state == ItemState::restoring;
}

// Items that were restored, or were still moving, are left out of the total.
std::uint64_t held_size_kb(const Record& record) {
    std::uint64_t total = 0;
    for (const Item& item : record.items) {
        if (is_held(item)) {
            total += item.sizeKb;
        }
    }
    return total;
}

} // namespace pimbel::quarantine
