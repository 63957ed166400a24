/*
 * Tests of small path and process helpers. display_path strips a verbatim prefix for showing
 * paths, and folder_key also lower-cases, including non-ASCII letters. is_under checks strict
 * containment between normalised keys. A process record formats both as a label and as JSON in
 * field order.
 */
#include "core/json_array.h"
#include "force/path_keys.h"
#include "force/process_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::force {
namespace {

// Only the "\\?\" and "\\?\UNC\" prefixes are removed, and the UNC form regains "\\". A device
// "\\.\" path is left as it is, and a bare verbatim prefix becomes empty.
TEST(DisplayPath, DropsOnlyTheVerbatimPrefix) {
    struct Case {
        std::string path;
        std::string display;
    };
    const std::vector<Case> cases = {
        {"\\\\?\\C:\\Program Files\\App", "C:\\Program Files\\App"},
        {"\\\\?\\UNC\\server\\share\\dir", "\\\\server\\share\\dir"},
        {"C:\\App", "C:\\App"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\.\\C:\\x", "\\\\.\\C:\\x"},
        {"\\\\?\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_path(c.path), c.display) << c.path;
    }
    EXPECT_EQ(folder_key("\\\\?\\C:\\ÄPP\\Straße"), "c:\\äpp\\straße");
}

// Trailing separators of either kind on the parent are ignored. Equal paths, a sibling sharing a
// text prefix such as app2, an empty parent and a separator-only parent give false, and the
// comparison is byte for byte.
TEST(IsUnder, NeedsAStrictlyDeeperChildAfterASeparator) {
    struct Case {
        std::string child;
        std::string parent;
        bool under;
    };
    const std::vector<Case> cases = {
        {"c:\\app\\app.exe", "c:\\app", true},
        {"c:\\app\\bin\\tool.exe", "c:\\app\\", true},
        {"c:\\app\\bin\\tool.exe", "c:\\app\\\\//", true},
        {"c:/app/x.exe", "c:/app", true},
        {"c:\\app2\\x.exe", "c:\\app", false},
        {"c:\\app", "c:\\app", false},
        {"c:\\app\\", "c:\\app", false},
        {"c:\\app", "c:\\app\\x", false},
        {"c:\\x.exe", "c:\\", true},
        {"c:\\x.exe", "", false},
        {"c:\\x.exe", "\\\\", false},
        {"C:\\APP\\x.exe", "c:\\app", false}, // keys are compared byte for byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_under(c.child, c.parent), c.under) << c.child << " under " << c.parent;
    }
}

TEST(ProcessInfo, LabelsAndSerialisesInOrder) {
    const ProcessInfo process{4120, "app.exe", "C:\\App\\app.exe"};
    EXPECT_EQ(process_label(process), "app.exe (PID 4120)");
    // The keys come out in the order pid, name, path, and backslashes are escaped.
    EXPECT_EQ(core::dump_compact(core::json_array(std::vector<ProcessInfo>{process})),
              "[{\"pid\":4120,\"name\":\"app.exe\",\"path\":\"C:\\\\App\\\\app.exe\"}]");
}

} // namespace
} // namespace pimbel::force
