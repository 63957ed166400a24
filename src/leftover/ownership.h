// Whose data a folder or key name is: how strongly a name ties to a program (its product name beats
// a word of its name, which beats its publisher alone), and the rule that keeps out of a scan what
// another installed program claims at least as strongly as the scanned one. Pure; nothing fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "leftover/match_keys.h"

namespace pimbel::leftover {

// Weakest first, so strengths compare with < and >=.
enum class MatchStrength {
    none,
    vendor,         // only through the publisher's keys
    word,           // through a word of the name
    product_prefix, // a product key and the name, one a prefix of the other
    product,        // equal to a product key
};

// The strongest tie of a normalised name to the profile, by the rules of name matching.
MatchStrength match_strength(std::string_view normalized, const MatchProfile& profile);

// The installed programs other than the scanned one, judged against the scanned program.
class OtherPrograms {
public:
    // The profiles must outlive this object.
    OtherPrograms(MatchProfile scanned, std::vector<const MatchProfile*> others);

    // True when another program ties to the name at all and at least as strongly as the scanned one.
    bool claims(std::string_view normalized) const;

    // True when the folder or key holds another program's data: a child claimed by a program that
    // also ties to the parent itself (its vendor folder, say), so a stray word in one child of an
    // unrelated folder does not count.
    bool claims_within(std::string_view parent, const std::vector<std::string_view>& children) const;

private:
    MatchProfile scanned_;
    std::vector<const MatchProfile*> others_;
};

// What a scan offers of a parent (a folder below a root, a vendor key) and its children, all names
// normalised: the children that match the keys, else the parent itself when it matches. With
// others, a name another program claims is left out, and the parent is never offered whole while
// it holds another program's data.
struct OfferedNames {
    std::vector<std::size_t> children; // indexes into the children, in their order
    bool parent = false;
};

OfferedNames offered_names(std::string_view parent, const std::vector<std::string_view>& children,
                           const std::vector<std::string>& keys, const OtherPrograms* others);

} // namespace pimbel::leftover
