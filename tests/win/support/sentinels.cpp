/*
 * Records files and registry keys that a test expects a deletion to leave alone, then checks them
 * afterwards. Sentinels::file writes a file and keeps a copy of its bytes. Sentinels::key fills a
 * key with typed values and a subkey, then keeps the text that key_snapshot produces for it.
 * key_snapshot walks the key depth-first through append_key, so two snapshots match only when
 * every value name, type and byte, and every subkey, is the same. expect_intact re-reads every
 * recorded file, takes a fresh snapshot of every recorded key, and compares each against what was
 * kept.
 */
#include "support/sentinels.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/registry.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {

namespace {

// Two lowercase hex digits per byte, so {0, 0xFE} becomes "00fe"; `digits` holds the two digits
// plus the terminator that snprintf writes.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char digits[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        out += digits;
    }
    return out;
}

// Appends one "[name]" header, then one "valueName=type:hex" line per value in enumeration order,
// then recurses into each subkey with its name joined by a backslash.
void append_key(HKEY key, const std::string& name, std::string& out) {
    out += "[" + name + "]\n";
    for (DWORD index = 0;; ++index) {
        wchar_t value_name[16384];
        DWORD name_length = 16384, type = 0, size = 0;
        // This first call passes no data buffer and only learns the data size; any result other
        // than success, including running out of values, ends the value loop.
        if (RegEnumValueW(key, index, value_name, &name_length, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            break;
        }
        std::vector<std::uint8_t> data(size);
        // The first call replaced name_length with the name's length, so it must be reset to the
        // buffer size before enumerating the same index again.
        name_length = 16384;
        RegEnumValueW(key, index, value_name, &name_length, nullptr, &type, data.data(), &size);
        data.resize(size);
        out += platform::from_wide(std::wstring_view(value_name, name_length)) + "=" + std::to_string(type) +
               ":" + hex(data) + "\n";
    }
    for (const std::wstring& subkey : platform::enum_subkey_names(key)) {
        const platform::unique_hkey child = platform::open_key(key, subkey);
        append_key(child.get(), name + "\\" + platform::from_wide(subkey), out);
    }
}

} // namespace

// Answers "(missing)" for a key that cannot be opened, so a deleted key never equals a snapshot
// recorded while the key existed.
std::string key_snapshot(HKEY root, const std::wstring& path) {
    const platform::unique_hkey key = platform::open_key(root, path);
    if (!key) {
        return "(missing)";
    }
    std::string out;
    append_key(key.get(), platform::from_wide(path), out);
    return out;
}

void Sentinels::file(const std::wstring& path, std::string_view bytes) {
    make_dirs(path.substr(0, path.find_last_of(L'\\')));
    write_file(path, bytes);
    // The bytes are copied, because the caller's string_view need not outlive this call.
    files_.push_back({path, std::string(bytes)});
}

void Sentinels::key(HKEY root, const std::wstring& path) {
    set_string(root, path, L"Text", L"留着 " + path);
    set_dword(root, path, L"Number", 0x01020304);
    set_value(root, path, L"Bytes", REG_BINARY, {0, 1, 2, 0xFE, 0xFF});
    // The subkey gets an unnamed default value of type REG_EXPAND_SZ, so the snapshot also covers
    // a nested key and a string type other than REG_SZ.
    set_string(root, path + L"\\Inner", L"", L"default value", REG_EXPAND_SZ);
    // The snapshot is read back after writing, so it records what the registry actually stored
    // rather than what was asked for.
    keys_.push_back({root, path, key_snapshot(root, path)});
}

void Sentinels::expect_intact() const {
    for (const File& f : files_) {
        EXPECT_TRUE(exists(f.path) && read_file(f.path) == f.bytes)
            << "changed: " << platform::from_wide(f.path);
    }
    for (const Key& k : keys_) {
        EXPECT_EQ(key_snapshot(k.root, k.path), k.snapshot) << "changed: " << platform::from_wide(k.path);
    }
}

} // namespace pimbel::testing
