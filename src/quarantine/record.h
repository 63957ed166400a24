// One quarantine record: what a cleaning or a forced removal moved aside instead of deleting, where
// each item came from and where it lies now, and how far the operation on it got. The record is its
// own journal: it is written before and after every move, so a process killed between two steps
// leaves enough to finish or undo what it was doing. Reading answers nothing for any malformed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"

namespace pimbel::quarantine {

enum class ItemKind { file_system, registry };

// planned → moving → moved → restoring → restored; a failed move drops the item from the record.
enum class ItemState { moving, moved, restoring, restored };

enum class RecordKind { clean, force };

// moving: items are being moved in; kept: at rest; restoring / purging: on their way out.
enum class RecordState { moving, kept, restoring, purging };

struct Item {
    ItemKind kind = ItemKind::file_system;
    std::string id;     // the cleaning id it came from ("fs|…", "reg|…"); empty for a forced removal's
    std::string path;   // file system: the path as given; registry: "HKEY_…\key"
    std::string stored; // file system: where it lies now; registry: the file holding its tree
    std::string hive;   // registry: "HKCU" or "HKLM"
    std::string key;    // registry: the key path below the hive
    bool directory = false;
    std::uint32_t attributes = 0;
    std::uint64_t creation_time = 0; // FILETIME values of the object itself
    std::uint64_t access_time = 0;
    std::uint64_t write_time = 0;
    std::uint64_t sizeKb = 0;
    std::uint64_t count = 0;
    ItemState state = ItemState::moving;
};

struct Record {
    std::string id;
    RecordKind kind = RecordKind::clean;
    std::string program;      // the program's name; empty when the cleaning named none
    std::int64_t created = 0; // seconds since 1970, UTC
    RecordState state = RecordState::moving;
    std::vector<Item> items;
};

core::Json to_json(const Record& record);
std::optional<Record> record_from_json(const core::Json& value);
std::optional<Record> parse_record(std::string_view text);
std::string serialize_record(const Record& record);

// "20261217T020304Z-0001": the creation time, then a number that tells apart records of one second.
std::string record_id(std::int64_t created, std::uint32_t sequence);

// A record id names a folder: only the form record_id makes is accepted from outside.
bool is_record_id(std::string_view text);

// Held records expire `days` whole days after they were made; 0 days keeps nothing.
bool is_expired(const Record& record, std::int64_t now, std::uint32_t days);

// The KB the record holds: the items still in the quarantine.
std::uint64_t held_size_kb(const Record& record);

// Items still in the quarantine (moved, or on their way back).
bool is_held(const Item& item);

} // namespace pimbel::quarantine
