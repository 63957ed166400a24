// The quarantine's record and registry-tree files: every field survives the round trip exactly (the
// record is the journal a restart acts on), anything malformed is not acted on, and the age rule.
#include <gtest/gtest.h>

#include "core/json.h"
#include "quarantine/key_snapshot.h"
#include "quarantine/record.h"

namespace pimbel::quarantine {
namespace {

// The sample pushes fields to their edges: a non-ASCII program name with embedded quotes, an
// all-ones creation time and a write time above 2^53, which a double could not hold exactly. It
// also has a size past a gigabyte, and restoring states at both the record and item level.
Record sample_record() {
    Record record;
    record.id = "20261217T020304Z-0042";
    record.kind = RecordKind::force;
    record.program = "澄岚 \"Sample\"";
    record.created = 1797472984;
    record.state = RecordState::restoring;
    Item folder;
    folder.id = "fs|C:\\Program Files\\Vendor";
    folder.path = "C:\\Program Files\\Vendor";
    folder.stored = "C:\\PimbelQuarantine\\20261217T020304Z-0042\\0";
    folder.directory = true;
    folder.attributes = 0x11;
    folder.creation_time = 0xFFFFFFFFFFFFFFFFull;
    folder.access_time = 1;
    folder.write_time = 133000000000000000ull;
    folder.sizeKb = 1048576;
    folder.count = 200000;
    folder.state = ItemState::moved;
    Item key;
    key.kind = ItemKind::registry;
    key.path = "HKEY_CURRENT_USER\\Software\\Vendor";
    key.stored = "C:\\PimbelQuarantine\\20261217T020304Z-0042\\1.key.json";
    key.hive = "HKCU";
    key.key = "Software\\Vendor";
    key.count = 12;
    key.state = ItemState::restoring;
    record.items = {folder, key};
    return record;
}

// Two records count as equal when their serialized text matches, which compares every field the
// serializer writes.
bool same(const Record& a, const Record& b) {
    return serialize_record(a) == serialize_record(b);
}

TEST(QuarantineRecord, RoundTripsEveryField) {
    const Record record = sample_record();
    const auto read = parse_record(serialize_record(record));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(same(*read, record));
    EXPECT_EQ(read->items[0].creation_time, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(read->items[1].state, ItemState::restoring);
}

TEST(QuarantineRecord, MalformedRecordsAreNotActedOn) {
    const std::string good = serialize_record(sample_record());
    // Each malformed case changes one spot of valid text, so a failure points at that change
    // alone; if the searched text were absent, replace would throw std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The id case puts a parent-folder path where the record id was, and the missing-key case
    // removes the registry item's hive field.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown state", replaced("\"restoring\"", "\"half\"")},
        {"id that is no record id", replaced("20261217T020304Z-0042\"", "..\\\\x\"")},
        {"negative size", replaced("1048576", "-1")},
        {"missing key", replaced("\"hive\": \"HKCU\",", "")},
        {"text after the object", good + "x"},
        {"not an object", "[]"},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_FALSE(parse_record(text).has_value()) << name;
    }
}

TEST(QuarantineRecord, IdsAgeAndHeldSize) {
    // The id is the creation time as a compact date-time ending in Z, then a hyphen and the
    // counter padded to four digits, so 7 becomes 0007.
    EXPECT_EQ(record_id(1797472984, 7), "20261217T020304Z-0007");
    for (const char* id : {"20261217T020304Z-0007"}) {
        EXPECT_TRUE(is_record_id(id)) << id;
    }
    // Rejected ids are empty, two dots, a three-digit counter, a letter in the counter, a wrong
    // separator, and trailing path text.
    for (const char* id : {"", "..", "20261217T020304Z-000", "20261217T020304Z-00a7", "20261217x020304Z-0007",
                           "20261217T020304Z-0007\\x"}) {
        EXPECT_FALSE(is_record_id(id)) << id;
    }
    Record record = sample_record();
    // Expiry starts exactly at days times 86400 seconds after creation; one second earlier is not
    // expired.
    EXPECT_FALSE(is_expired(record, record.created + 7 * 86400 - 1, 7));
    EXPECT_TRUE(is_expired(record, record.created + 7 * 86400, 7));
    EXPECT_TRUE(is_expired(record, record.created + 86400, 1));
    // Only unrestored items count: the folder's 1048576 KB while moved and nothing once it is
    // restored, so the registry item adds nothing.
    EXPECT_EQ(held_size_kb(record), 1048576u);
    record.items[0].state = ItemState::restored;
    EXPECT_EQ(held_size_kb(record), 0u);
}

// The snapshot must survive JSON unchanged, including a lone surrogate in a UTF-16 name, an empty
// value name, arbitrary type codes and raw bytes, a link key and nested subkeys.
TEST(QuarantineKeySnapshot, RoundTripsNamesTypesAndBytesExactly) {
    KeySnapshot key;
    key.name = u"Vendor\xD800 名";
    key.values = {
        {u"", 1, {'a', 0, 0, 0}}, {u"bin", 3, {0, 255, 7}}, {u"none", 0, {}}, {u"odd type", 0x12345678, {1}}};
    KeySnapshot link;
    link.name = u"Link";
    link.link = true;
    link.values = {{u"SymbolicLinkValue", 6, {'\\', 0, 'R', 0}}};
    key.write_time = 133000000000000001ull;
    link.write_time = 0xFFFFFFFFFFFFFFFFull;
    KeySnapshot child;
    child.name = u"Child";
    child.subkeys = {KeySnapshot{u"Grandchild", false, {}, {}}};
    key.subkeys = {link, child};
    const auto read = parse_key_snapshot(core::dump_compact(to_json(key)));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, key);
    // The count is one per key plus one per value: the root and its four values, the link and its
    // value, and the child and its grandchild.
    EXPECT_EQ(snapshot_entry_count(key), 1u + 4u + (1u + 1u) + (1u + 1u));
    // Two malformed name encodings are rejected, while the encoding 4100 used below is accepted.
    EXPECT_FALSE(parse_key_snapshot(R"({"name":"4","link":false,"values":[],"subkeys":[]})").has_value());
    EXPECT_FALSE(parse_key_snapshot(R"({"name":"zz00","link":false,"values":[],"subkeys":[]})").has_value());
    // A tree kept before its times were: read with the time unknown; a time that is no count fails.
    const auto older = parse_key_snapshot(R"({"name":"4100","link":false,"values":[],"subkeys":[]})");
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(older->write_time, 0u);
    EXPECT_FALSE(
        parse_key_snapshot(R"({"name":"4100","link":false,"time":-1,"values":[],"subkeys":[]})").has_value());
}

} // namespace
} // namespace pimbel::quarantine
