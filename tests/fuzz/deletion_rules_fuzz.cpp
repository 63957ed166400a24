// The deletion rules over arbitrary paths and roots: a pass must never be given to a root, a
// protected last name, a path below a system folder or a path holding a user folder, whether the
// path is judged as canonical or as given; both forms together pass only when each does.
#include <cstdlib>

#include "core/normalize.h"
#include "core/windows_path.h"
#include "core/word_lists.h"
#include "force/deletion_rules.h"
#include "force/path_keys.h"
#include "fuzz_input.h"

using namespace pimbel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // split_fields cuts at the first three NUL bytes only, so fields missing from a short input
    // stay empty and any later NULs are kept inside fields[3] as ordinary characters.
    const auto fields = fuzzing::split_fields(data, size, 4);
    const std::string& path = fields[0];
    // Each of the first three root lists mixes one fuzzed field with fixed verbatim paths, so the
    // fuzzer varies the roots as well as the path being judged.
    const force::PolicyRoots roots{
        {fields[1], "\\\\?\\C:\\Program Files", "\\\\?\\C:\\Users\\Bob\\AppData\\Roaming"},
        {fields[2], "\\\\?\\C:\\", "\\\\?\\D:\\"},
        {fields[3], "\\\\?\\C:\\Users\\Bob"},
        {},
        {},
    };
    const force::PathVerdict verdict = force::check_canonical_path(path, roots);
    (void)force::is_inside_canonical_root(path, fields[3]);

    // A copy, so the canonical lists judged above stay unchanged; the as-recorded lists add plain
    // forms, including a lower-cased user folder, for the given-form check.
    force::PolicyRoots recorded = roots;
    recorded.allowed_as_recorded = {fields[1], "C:\\Program Files"};
    recorded.user_folders_as_recorded = {fields[3], "c:\\users\\bob"};
    const force::PathVerdict given = force::check_given_form(path, recorded);
    // The same text is passed as both the canonical and the given form, so the combined verdict
    // must equal the two separate verdicts joined by "and".
    if (force::check_path_forms(path, path, recorded).passed() != (verdict.passed() && given.passed())) {
        std::abort();
    }
    if (given.passed()) {
        const std::string shown = force::display_path(path);
        const auto parts = core::path_components(shown);
        if (!core::path_has_parent(shown) || parts.size() < 2) {
            std::abort();
        }
        const auto name = core::path_file_name(shown);
        if (name && core::is_protected_dir_name(core::normalize_name(*name))) {
            std::abort();
        }
        // Index 0 is skipped, so the drive or root component is never compared with the system
        // folder names.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (core::list_contains(force::SYSTEM_DIR_COMPONENTS, core::normalize_name(parts[i].text))) {
                std::abort();
            }
        }
    } else if (given.refusal().empty()) {
        std::abort();
    }

    if (!verdict.passed()) {
        if (verdict.refusal().empty()) {
            std::abort();
        }
        return 0;
    }
    const auto components = core::path_components(path);
    if (!core::path_has_parent(path) || components.size() < 2) {
        std::abort();
    }
    for (const std::string& folder : roots.user_folders) {
        // The second test catches a user folder lying below the passing path, not just one equal
        // to it.
        if (folder == path || force::is_inside_canonical_root(folder, path)) {
            std::abort();
        }
    }
    const auto last = core::path_file_name(path);
    if (last && core::is_protected_dir_name(core::normalize_name(*last))) {
        std::abort();
    }
    // As above, only the components after the first are compared with the system folder names.
    for (std::size_t i = 1; i < components.size(); ++i) {
        if (core::list_contains(force::SYSTEM_DIR_COMPONENTS, core::normalize_name(components[i].text))) {
            std::abort();
        }
    }
    return 0;
}
