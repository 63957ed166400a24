// Files and registry keys a deletion must leave alone: recorded when made, and compared byte for byte
// (files) or value by value with exact types and bytes, subkeys included (keys) afterwards.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace pimbel::testing {

// Every value of the key and of its subkeys at all depths, as text; "(missing)" when it cannot be opened.
std::string key_snapshot(HKEY root, const std::wstring& path);

class Sentinels {
public:
    // Writes the file (folders above it are made) and remembers its bytes.
    void file(const std::wstring& path, std::string_view bytes);
    // Creates the key with a text, a number and binary bytes, and a subkey holding a value.
    void key(HKEY root, const std::wstring& path);

    // Adds a test failure for every file or key that changed.
    void expect_intact() const;

private:
    struct File {
        std::wstring path;
        std::string bytes;
    };
    struct Key {
        HKEY root;
        std::wstring path;
        std::string snapshot;
    };
    std::vector<File> files_;
    std::vector<Key> keys_;
};

} // namespace pimbel::testing
