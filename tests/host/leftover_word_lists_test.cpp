/*
 * Checks each core word list for its exact count of distinct, non-empty, already-normalised words,
 * pins entries at fixed positions, and probes the lookup functions built on them.
 */
#include "core/normalize.h"
#include "core/word_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pimbel::leftover {
namespace {

// A list declared longer than its initialiser silently gains empty entries; every entry must be a
// distinct, already-normalised word for the whole-text comparisons to work.
template <std::size_t N>
void expect_distinct_normalized_words(const std::array<std::string_view, N>& list,
                                      std::size_t expected_count) {
    // A set keeps each word once, so a duplicate makes distinct.size() fall short of
    // expected_count.
    std::set<std::string_view> distinct;
    for (const std::string_view word : list) {
        EXPECT_FALSE(word.empty());
        // normalize_name must return the word unchanged.
        EXPECT_EQ(core::normalize_name(word), word);
        distinct.insert(word);
    }
    EXPECT_EQ(distinct.size(), expected_count);
}

TEST(WordLists, HaveTheirExactSizesOfDistinctNormalisedWords) {
    expect_distinct_normalized_words(core::MATCH_STOP_WORDS, 63);
    expect_distinct_normalized_words(core::PROTECTED_DIR_NAMES, 55);
    expect_distinct_normalized_words(core::REGISTRY_SKIP_NAMES, 12);
}

TEST(WordLists, KeepTheirOrderAndHistoricSpellings) {
    EXPECT_EQ(core::MATCH_STOP_WORDS.front(), "uninstall");
    EXPECT_EQ(core::MATCH_STOP_WORDS.back(), "opensource");
    EXPECT_EQ(core::PROTECTED_DIR_NAMES.front(), "microsoft");
    // Both spellings stay, at 47 and 48, and each counts as protected.
    EXPECT_EQ(core::PROTECTED_DIR_NAMES[47], "nvidacorporation");
    EXPECT_EQ(core::PROTECTED_DIR_NAMES.back(), "pimbeluninstaller");
    EXPECT_EQ(core::REGISTRY_SKIP_NAMES.back(), "pimbeluninstaller");
    EXPECT_EQ(core::PROTECTED_DIR_NAMES[48], "nvidiacorporation");
    EXPECT_TRUE(core::is_protected_dir_name("nvidacorporation"));
    EXPECT_TRUE(core::is_protected_dir_name("nvidiacorporation"));
    // Stop words match whole names: "uninstall" is the first stop word, yet "uninstalltool" is not
    // one.
    EXPECT_TRUE(core::is_stop_word("unins000"));
    EXPECT_FALSE(core::is_stop_word("uninstalltool"));
    EXPECT_TRUE(core::is_registry_skip_name("wow6432node"));
}

} // namespace
} // namespace pimbel::leftover
