// Match keys of arbitrary identities and the name test against them.
#include <algorithm>
#include <cstdlib>

#include "core/normalize.h"
#include "core/word_lists.h"
#include "fuzz_input.h"
#include "leftover/match_keys.h"

using namespace pimbel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto fields = fuzzing::split_fields(data, size, 6);
    const leftover::ProgramIdentity identity{fields[0], fields[1], fields[2], fields[3], fields[4]};
    const auto keys = leftover::build_match_keys(identity);

    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        if (key.size() < 3 || core::is_stop_word(key) || std::count(keys.begin(), keys.end(), key) != 1) {
            std::abort();
        }
    }
    const std::string& name = fields[5];
    const bool matches = leftover::name_matches(name, keys);
    const std::string n = core::normalize_name(name);
    if (matches && (n.size() < 3 || core::is_protected_dir_name(n))) {
        std::abort();
    }
    // A name whose normal form is one of the keys always matches, unless it is protected.
    if (!matches && std::find(keys.begin(), keys.end(), n) != keys.end() && !core::is_protected_dir_name(n)) {
        std::abort();
    }
    return 0;
}
