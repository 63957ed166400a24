// A registry key tree as data: every value with its type and exact bytes, every subkey, and links
// recorded as links (their own values only, never what they point at). Names are kept as UTF-16
// units, written as hexadecimal, so no name is changed on the way into the file and back. Reading
// answers nothing for any malformed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::quarantine {

struct ValueSnapshot {
    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const ValueSnapshot&) const = default;
};

struct KeySnapshot {
    std::u16string name;
    bool link = false; // a registry link: its values say where it leads; it has no subkeys of its own
    std::vector<ValueSnapshot> values;
    std::vector<KeySnapshot> subkeys;
    std::uint64_t write_time = 0; // the key's last-write time (FILETIME); 0 when not known
    bool operator==(const KeySnapshot&) const = default;
};

core::Json to_json(const KeySnapshot& key);
std::optional<KeySnapshot> key_from_json(const core::Json& value);
std::optional<KeySnapshot> parse_key_snapshot(std::string_view text);

// Keys and values in the tree, the key itself included.
std::uint64_t snapshot_entry_count(const KeySnapshot& key);

} // namespace pimbel::quarantine
