/*
 * Ranks how strongly a normalised name ties to a program's match profile and uses those ranks to
 * keep names another installed program claims out of a scan. offered_names first matches children
 * against the scanned keys. It then asks OtherPrograms whether each hit, or the parent when no
 * child hit, belongs at least as strongly to another program.
 */
#include "leftover/ownership.h"

#include <algorithm>

namespace pimbel::leftover {

MatchStrength match_strength(std::string_view n, const MatchProfile& profile) {
    // Tested strongest first, so the first list that matches decides; product equality and product
    // prefix are told apart by an exact lookup.
    if (normalized_name_matches(n, profile.product)) {
        const bool equal =
            std::find(profile.product.begin(), profile.product.end(), n) != profile.product.end();
        return equal ? MatchStrength::product : MatchStrength::product_prefix;
    }
    if (normalized_name_matches(n, profile.words)) {
        return MatchStrength::word;
    }
    if (normalized_name_matches(n, profile.vendor)) {
        return MatchStrength::vendor;
    }
    return MatchStrength::none;
}

OtherPrograms::OtherPrograms(MatchProfile scanned, std::vector<const MatchProfile*> others)
    : scanned_(std::move(scanned)), others_(std::move(others)) {}

bool OtherPrograms::claims(std::string_view n) const {
    const MatchStrength own = match_strength(n, scanned_);
    for (const MatchProfile* other : others_) {
        const MatchStrength theirs = match_strength(n, *other);
        // Ties go to the other program: if both only reach the vendor level, the name is claimed.
        if (theirs != MatchStrength::none && theirs >= own) {
            return true;
        }
    }
    return false;
}

bool OtherPrograms::claims_within(std::string_view parent,
                                  const std::vector<std::string_view>& children) const {
    for (const MatchProfile* other : others_) {
        // Only a program tied to the parent itself can claim it through a child.
        if (match_strength(parent, *other) == MatchStrength::none) {
            continue;
        }
        for (const std::string_view child : children) {
            const MatchStrength theirs = match_strength(child, *other);
            if (theirs != MatchStrength::none && theirs >= match_strength(child, scanned_)) {
                return true;
            }
        }
    }
    return false;
}

OfferedNames offered_names(std::string_view parent, const std::vector<std::string_view>& children,
                           const std::vector<std::string>& keys, const OtherPrograms* others) {
    OfferedNames offered;
    bool any_child = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!normalized_name_matches(children[i], keys)) {
            continue;
        }
        // A matching child makes the parent a vendor level, never offered itself, even when every
        // matching child turns out to be another program's.
        any_child = true;
        if (!others || !others->claims(children[i])) {
            offered.children.push_back(i);
        }
    }
    if (!any_child && normalized_name_matches(parent, keys)) {
        // Without others, the parent is offered on its key match alone.
        offered.parent = !others || (!others->claims(parent) && !others->claims_within(parent, children));
    }
    return offered;
}

} // namespace pimbel::leftover
