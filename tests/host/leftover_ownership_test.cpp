/*
 * Checks how leftover names are tied to installed programs. build_match_profile turns a
 * ProgramIdentity into a profile. match_strength grades a normalized name against that profile,
 * from product down to none. OtherPrograms decides whether some other installed program claims a
 * name at least as strongly as the scanned one. offered_names picks which children of a parent
 * folder, and whether the parent itself, may be offered for removal, both without and with such a
 * judge. Every name goes through core::normalize_name first, as the scanner would, except where a
 * test passes an already normalized literal.
 */
#include "leftover/ownership.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/normalize.h"

namespace pimbel::leftover {
namespace {

// A program as an Uninstall entry would give it: installed below Program Files\<publisher>\<name>.
ProgramIdentity program(const std::string& name, const std::string& publisher, const std::string& exe = "") {
    // The folder nests the name below the publisher, so "Vendor App 4" by "Vendor" sits in
    // C:\Program Files\Vendor\Vendor App 4.
    const std::string folder = "C:\\Program Files\\" + publisher + "\\" + name;
    // The fields are name, publisher, folder, quoted uninstall command and executable path; the
    // path stays empty when no exe is given, so such a profile has no executable name to match.
    return {name, publisher, folder, "\"" + folder + "\\unins000.exe\" /S",
            exe.empty() ? "" : folder + "\\" + exe};
}

// The ladder from strongest to weakest is product, product_prefix, word, vendor, none; each row is
// one step of it for Beyond Compare 4.
TEST(MatchStrength, ProductNameBeatsAWordWhichBeatsThePublisher) {
    const MatchProfile bc4 =
        build_match_profile(program("Beyond Compare 4", "Scooter Software", "BCompare.exe"));
    struct Case {
        std::string name;
        MatchStrength expected;
    };
    const std::vector<Case> cases = {
        {"Beyond Compare 4", MatchStrength::product},
        {"BCompare", MatchStrength::product}, // the executable's name
        {"Beyond Compare 4 Backups", MatchStrength::product_prefix},
        {"Beyond Compare", MatchStrength::product_prefix}, // shared by every version
        {"Beyond Compare 5", MatchStrength::word},
        {"Compare Tools", MatchStrength::word},
        {"Scooter Software", MatchStrength::vendor},
        {"Scooter", MatchStrength::vendor},
        {"Software", MatchStrength::vendor},
        {"Common", MatchStrength::none}, // protected names tie to nobody
        {"Unrelated", MatchStrength::none},
    };
    for (const Case& c : cases) {
        // The case's name is streamed into the failure message so a failing row can be told apart
        // from the others in the loop.
        EXPECT_EQ(match_strength(core::normalize_name(c.name), bc4), c.expected) << c.name;
    }
    // A word of the name that is also the publisher's ties a name to the vendor only.
    const MatchProfile app4 = build_match_profile(program("Vendor App 4", "Vendor"));
    // "vendor" is both the publisher and a prefix of the normalized product name "vendorapp4", and
    // the stronger prefix grade wins.
    EXPECT_EQ(match_strength("vendor", app4), MatchStrength::product_prefix); // the name begins with it
    // "vendorapp5" is no prefix of "vendorapp4", so only the publisher's word is left to tie it.
    EXPECT_EQ(match_strength("vendorapp5", app4), MatchStrength::vendor);
    EXPECT_EQ(match_strength("vendorapp", app4), MatchStrength::product_prefix);
}

// One row of the claim table: note labels failures, scanned is the program being removed, others
// are the rest still installed, and claimed says whether one of them keeps the name.
struct ClaimCase {
    std::string note;
    ProgramIdentity scanned;
    std::vector<ProgramIdentity> others;
    std::string name;
    bool claimed;
};

// A name is claimed when some other program matches it at least as well as the scanned one.
// "Scooter Software" is vendor for both versions, a tie, so it is claimed. "Paint Box" is a word
// for Paint Pro but only vendor for Brush Studio (publisher Paintbox Labs), so it is not.
TEST(OtherPrograms, ClaimWhatAnotherInstalledProgramMatchesAtLeastAsWell) {
    const ProgramIdentity bc4 = program("Beyond Compare 4", "Scooter Software", "BCompare.exe");
    const ProgramIdentity bc5 = program("Beyond Compare 5", "Scooter Software", "BCompare.exe");
    const ProgramIdentity gnu = program("RipGrep GNU", "Andrew Gallant");
    const ProgramIdentity msvc = program("RipGrep MSVC", "Andrew Gallant");
    const ProgramIdentity paint = program("Paint Pro", "Acme");
    const ProgramIdentity draw = program("Draw Pro", "Acme");
    // Only a name is set, so Zeta Quill has no publisher or executable to tie it to anything but
    // its own words.
    const ProgramIdentity quill = {"Zeta Quill", "", "", "", ""};
    const std::vector<ClaimCase> cases = {
        {"the sibling's own folder", bc4, {bc5}, "Beyond Compare 5", true},
        {"its own folder", bc4, {bc5}, "Beyond Compare 4", false},
        {"a folder both versions share", bc4, {bc5}, "Beyond Compare", true},
        {"the shared executable's name", bc4, {bc5}, "BCompare", true},
        {"the vendor folder", bc4, {bc5}, "Scooter Software", true},
        {"its own backups", bc4, {bc5}, "Beyond Compare 4 Backups", false},
        {"the sibling build", gnu, {msvc}, "RipGrep MSVC", true},
        {"its own build", gnu, {msvc}, "RipGrep GNU", false},
        {"the family name", gnu, {msvc}, "ripgrep", true},
        {"a vendor match alone beats nothing", quill, {draw}, "Acme", true},
        {"one vendor for both", paint, {draw}, "Acme", true},
        {"a word beats a vendor match",
         paint,
         {program("Brush Studio", "Paintbox Labs")},
         "Paint Box",
         false},
        {"the other's word beats nothing", paint, {draw}, "Draw Templates", true},
        {"a name nobody else ties to", paint, {draw, bc5}, "Paint", false},
        {"no other programs", bc4, {}, "Beyond Compare 5", false},
        {"unrelated programs", quill, {bc5, msvc}, "Zeta Quill", false},
    };
    for (const ClaimCase& c : cases) {
        // All profiles are pushed before any pointer is taken; taking addresses while the vector
        // still grows could leave them dangling after a reallocation.
        std::vector<MatchProfile> profiles;
        for (const ProgramIdentity& other : c.others) {
            profiles.push_back(build_match_profile(other));
        }
        std::vector<const MatchProfile*> others;
        for (const MatchProfile& profile : profiles) {
            others.push_back(&profile);
        }
        // The judge is used only inside this iteration, while profiles is still alive.
        const OtherPrograms judge(build_match_profile(c.scanned), others);
        EXPECT_EQ(judge.claims(core::normalize_name(c.name)), c.claimed) << c.note;
    }
}

// The same parent and children are judged twice: once with no other programs considered, and once
// with a judge that knows one other program.
TEST(OfferedNames, VendorLevelsNeverOfferedWholeWhileTheyHoldAnotherProgramsData) {
    const MatchProfile app5 = build_match_profile(program("Vendor App 5", "Vendor"));
    const MatchProfile draw = build_match_profile(program("Draw Pro", "Acme"));
    const ProgramIdentity app4 = program("Vendor App 4", "Vendor");
    // With no publisher, Acme Paint ties to "Acme" only through the word in its name.
    const ProgramIdentity paint = {"Acme Paint", "", "", "", ""};
    struct Case {
        std::string note;
        ProgramIdentity scanned;
        std::string parent;
        std::vector<std::string> children;
        // The expected children are indexes into children, in the order given.
        std::vector<std::size_t> before_children;
        bool before_parent;
        std::vector<std::size_t> after_children;
        bool after_parent;
    };
    const std::vector<Case> cases = {
        {"both products below their vendor",
         app4,
         "Vendor",
         {"Vendor App 4", "Vendor App 5", "Shared"},
         {0, 1},
         false,
         {0},
         false},
        {"only the sibling's product left", app4, "Vendor", {"Vendor App 5"}, {0}, false, {}, false},
        {"a vendor folder both share by name", app4, "Vendor", {"App4", "App5"}, {}, true, {}, false},
        // The scanned program's name ties to "Acme" by a word, the other's only by its publisher; the
        // folder holds the other's data all the same.
        {"a vendor folder holding another's data",
         paint,
         "Acme",
         {"Draw Pro", "Brushes"},
         {},
         true,
         {},
         false},
        {"a vendor folder of its own", paint, "Acme", {"Brushes", "Logs"}, {}, true, {}, true},
        {"nothing matches", app4, "Other", {"Thing"}, {}, false, {}, false},
    };
    // Both judges point at app5 and draw, which are declared above and outlive the loop.
    const OtherPrograms judge_app4(build_match_profile(app4), {&app5});
    const OtherPrograms judge_paint(build_match_profile(paint), {&draw});
    for (const Case& c : cases) {
        std::vector<std::string> normalized;
        for (const std::string& child : c.children) {
            normalized.push_back(core::normalize_name(child));
        }
        // The views point into normalized, which must stay alive across both offered_names calls
        // below.
        const std::vector<std::string_view> children(normalized.begin(), normalized.end());
        const std::vector<std::string> keys = build_match_keys(c.scanned);
        // The judge is chosen by the scanned program's name, so only the Acme Paint rows use
        // judge_paint.
        const OtherPrograms& judge = c.scanned.name == paint.name ? judge_paint : judge_app4;

        // A null judge means no other installed program is taken into account.
        const OfferedNames before = offered_names(core::normalize_name(c.parent), children, keys, nullptr);
        EXPECT_EQ(before.children, c.before_children) << c.note;
        EXPECT_EQ(before.parent, c.before_parent) << c.note;
        const OfferedNames after = offered_names(core::normalize_name(c.parent), children, keys, &judge);
        EXPECT_EQ(after.children, c.after_children) << c.note;
        EXPECT_EQ(after.parent, c.after_parent) << c.note;
    }
}

} // namespace
} // namespace pimbel::leftover
