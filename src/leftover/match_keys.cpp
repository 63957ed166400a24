/*
 * Derives a program's name keys from its identity texts and tests folder or key names against
 * them. Every candidate passes through add_match_key, which normalises it and drops short,
 * stop-word and duplicate keys, so the order of the add calls decides the order of the keys.
 * build_match_keys yields one flat list, while build_match_profile sorts the same sources into
 * product, word and vendor lists for ownership ranking. Matching takes a normalised name and
 * accepts equality or a prefix in either direction, with shorter names and keys held to equality.
 */
#include "leftover/match_keys.h"

#include <algorithm>

#include "core/command_paths.h"
#include "core/normalize.h"
#include "core/text.h"
#include "core/word_lists.h"

namespace pimbel::leftover {

namespace {

// Lengths in the matching rules are UTF-8 byte lengths, so one CJK character counts 3.
constexpr std::size_t min_key_bytes = 3;
// A key must reach this length to match by prefix: with "abc" as a key, "abcd" does not match, but
// with "abcd" as a key, "abcde" does.
constexpr std::size_t min_prefix_key_bytes = 4;

// Offers each piece between non-alphanumeric characters (empty pieces too; the length rule rejects
// them).
void add_pieces(std::vector<std::string>& keys, std::string_view text) {
    std::size_t piece_start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // decode_utf8 advances pos past the whole code point, so start to pos spans one character
        // however many bytes it takes.
        const char32_t cp = core::decode_utf8(text, pos);
        if (!core::is_alphanumeric(cp)) {
            add_match_key(keys, text.substr(piece_start, start - piece_start));
            piece_start = pos;
        }
    }
    add_match_key(keys, text.substr(piece_start));
}

// Offers the whole text, then its pieces.
void add_text_and_pieces(std::vector<std::string>& keys, std::string_view text) {
    add_match_key(keys, text);
    add_pieces(keys, text);
}

std::string_view remove_trailing(std::string_view text, std::string_view suffix) {
    // Strips repeatedly, so "tool.exe.exe" becomes "tool".
    while (text.ends_with(suffix)) {
        text.remove_suffix(suffix.size());
    }
    return text;
}

void add_executable_stem(std::vector<std::string>& keys, std::string_view command) {
    const auto exe = core::exe_path_from_command(command);
    if (!exe) {
        return;
    }
    const auto file = core::last_path_component(*exe);
    if (!file) {
        return;
    }
    // Only these two spellings are removed: "App.Exe" keeps its suffix.
    add_match_key(keys, remove_trailing(remove_trailing(*file, ".exe"), ".EXE"));
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void add_match_key(std::vector<std::string>& keys, std::string_view candidate) {
    std::string key = core::normalize_name(candidate);
    if (key.size() < min_key_bytes || core::is_stop_word(key) ||
        std::find(keys.begin(), keys.end(), key) != keys.end()) {
        return;
    }
    keys.push_back(std::move(key));
}

std::vector<std::string> build_match_keys(const ProgramIdentity& identity) {
    std::vector<std::string> keys;
    add_text_and_pieces(keys, identity.name);
    if (const auto folder = core::last_path_component(identity.installLocation)) {
        add_match_key(keys, *folder);
    }
    add_executable_stem(keys, identity.uninstallString);
    add_executable_stem(keys, identity.iconSource);
    // A publisher with any non-ASCII byte contributes no keys at all.
    if (is_ascii(identity.publisher)) {
        add_text_and_pieces(keys, identity.publisher);
    }
    return keys;
}

MatchProfile build_match_profile(const ProgramIdentity& identity) {
    MatchProfile profile;
    add_match_key(profile.product, identity.name);
    if (const auto folder = core::last_path_component(identity.installLocation)) {
        add_match_key(profile.product, *folder);
    }
    add_executable_stem(profile.product, identity.uninstallString);
    add_executable_stem(profile.product, identity.iconSource);
    if (is_ascii(identity.publisher)) {
        add_text_and_pieces(profile.vendor, identity.publisher);
    }
    std::vector<std::string> words;
    // The name's pieces go into their own list, so a word already in product, such as a one-word
    // name, can still appear among the words.
    add_pieces(words, identity.name);
    for (std::string& word : words) {
        // A word the publisher shares ties a name to the vendor, not to this product.
        if (std::find(profile.vendor.begin(), profile.vendor.end(), word) == profile.vendor.end()) {
            profile.words.push_back(std::move(word));
        }
    }
    return profile;
}

bool name_matches(std::string_view name, const std::vector<std::string>& keys) {
    return normalized_name_matches(core::normalize_name(name), keys);
}

bool normalized_name_matches(std::string_view n, const std::vector<std::string>& keys) {
    if (n.size() < min_key_bytes || core::is_protected_dir_name(n)) {
        return false;
    }
    for (const std::string& k : keys) {
        if (n == k) {
            return true;
        }
        // A 3-byte name or a key under 4 bytes skips the prefix test and can only have matched by
        // equality above.
        if (n.size() == min_key_bytes || k.size() < min_prefix_key_bytes) {
            continue;
        }
        if (n.starts_with(k) || k.starts_with(n)) {
            return true;
        }
    }
    return false;
}

} // namespace pimbel::leftover
