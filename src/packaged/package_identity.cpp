/*
 * Checks texts against the package full-name and family-name grammars and splits full names into
 * their parts. Both parsers split at every underscore and test each part with its own checker:
 * name text, a four-number version, a known architecture, the resource id and a thirteen-character
 * publisher id. A text that fails any check gives none or false, so only names of exactly this
 * shape come out. family_name_of rebuilds the family name from a parsed identity.
 */
#include "packaged/package_identity.h"

#include <array>
#include <vector>

#include "core/text.h"

namespace pimbel::packaged {

namespace {

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Package names and resource ids: letters, digits, dots and hyphens.
bool is_name_text(std::string_view text, std::size_t min, std::size_t max) {
    // Both bounds are inclusive; a min of 0 lets an empty text pass.
    if (text.size() < min || text.size() > max) {
        return false;
    }
    for (const char c : text) {
        if (!is_ascii_alnum(c) && c != '.' && c != '-') {
            return false;
        }
    }
    return true;
}

// Four dot-separated numbers of 0..65535 without signs or blanks.
bool is_package_version(std::string_view text) {
    int parts = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t dot = text.find('.', pos);
        const std::string_view part =
            text.substr(pos, dot == std::string_view::npos ? text.size() - pos : dot - pos);
        // Refusing more than five digits first keeps value from overflowing; 99999 still fails the
        // range check below.
        if (part.empty() || part.size() > 5) {
            return false;
        }
        unsigned value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 65535) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        pos = dot + 1;
    }
    return parts == 4;
}

bool is_architecture(std::string_view text) {
    static constexpr std::array<std::string_view, 5> known = {"x86", "x64", "arm", "arm64", "neutral"};
    // Compared lower-cased, so "X64" is accepted.
    const std::string lower = core::ascii_lower(text);
    for (const std::string_view name : known) {
        if (lower == name) {
            return true;
        }
    }
    return false;
}

// Thirteen characters of Windows' base32 alphabet (digits and lower-case letters without i, l, o, u).
bool is_publisher_id(std::string_view text) {
    if (text.size() != 13) {
        return false;
    }
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'a' && c <= 'z' && c != 'i' && c != 'l' && c != 'o' && c != 'u';
        if (!digit && !letter) {
            return false;
        }
    }
    return true;
}

// Empty parts are kept: "a__b" gives "a", "" and "b", and this is how an empty resource id keeps
// its place.
std::vector<std::string_view> split_underscores(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (true) {
        const std::size_t cut = text.find('_', pos);
        if (cut == std::string_view::npos) {
            parts.push_back(text.substr(pos));
            return parts;
        }
        parts.push_back(text.substr(pos, cut - pos));
        pos = cut + 1;
    }
}

} // namespace

std::optional<PackageIdentity> parse_package_full_name(std::string_view text) {
    const std::vector<std::string_view> parts = split_underscores(text);
    if (parts.size() != 5 || !is_name_text(parts[0], 3, 50) || !is_package_version(parts[1]) ||
        !is_architecture(parts[2]) || !is_name_text(parts[3], 0, 30) || !is_publisher_id(parts[4])) {
        return std::nullopt;
    }
    return PackageIdentity{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                           std::string(parts[3]), std::string(parts[4])};
}

bool is_package_family_name(std::string_view text) {
    const std::vector<std::string_view> parts = split_underscores(text);
    return parts.size() == 2 && is_name_text(parts[0], 3, 50) && is_publisher_id(parts[1]);
}

std::string family_name_of(const PackageIdentity& identity) {
    return identity.name + "_" + identity.publisher_id;
}

} // namespace pimbel::packaged
