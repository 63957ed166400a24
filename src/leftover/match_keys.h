// Which folders and registry keys belong to a program, judged by name alone: the program's match
// keys and the name test against them. Pure; an identity may yield no keys, and then nothing matches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pimbel::leftover {

// The five texts a per-program scan starts from; any of them may be empty.
struct ProgramIdentity {
    std::string name;
    std::string publisher;
    std::string installLocation;
    std::string uninstallString;
    std::string iconSource;
};

// Normalises the candidate and appends it unless it is shorter than 3 bytes, a stop word or already
// in the list.
void add_match_key(std::vector<std::string>& keys, std::string_view candidate);

// Distinct normalised keys in the order they were found: the name and its words, the install folder's
// name, the executables of the uninstall command and the icon, and an all-ASCII publisher and its words.
std::vector<std::string> build_match_keys(const ProgramIdentity& identity);

// A program's match keys by where they come from; together they hold the keys of build_match_keys.
struct MatchProfile {
    std::vector<std::string> product; // the whole name, the install folder's name, the executables
    std::vector<std::string> words;   // the name's words that are not also keys of the publisher
    std::vector<std::string> vendor;  // the publisher and its words
};

MatchProfile build_match_profile(const ProgramIdentity& identity);

// Exact equality with a key, or one of the two a prefix of the other; names and keys of 3 bytes
// match only exactly, and protected folder names never match.
bool name_matches(std::string_view name, const std::vector<std::string>& keys);

// name_matches for a name that has been through normalize_name already.
bool normalized_name_matches(std::string_view normalized, const std::vector<std::string>& keys);

} // namespace pimbel::leftover
