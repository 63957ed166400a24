/*
 * Table-driven tests pin down the Windows path helpers: how a path splits into prefix, root and
 * named components, which component gives the file name and parent, which paths count as fully
 * qualified, and how trailing separators are trimmed. Each test walks a vector of input and
 * expected rows and tags every failed expectation with the input path, so a failure names its row.
 * The describe helper flattens path_components output into short strings so the split table reads
 * like the path itself.
 */
#include "core/windows_path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pimbel::core {
namespace {

// Components written as "kind:text" so a table row reads like the path.
std::vector<std::string> describe(std::string_view path) {
    std::vector<std::string> out;
    for (const auto& c : path_components(path)) {
        // Starts as an empty string so a kind not named in the switch still yields ":text", which
        // matches no table row, rather than leaving the pointer unset.
        const char* kind = "";
        switch (c.kind) {
        case PathComponentKind::prefix:
            kind = "P";
            break;
        case PathComponentKind::root:
            kind = "R";
            break;
        case PathComponentKind::current:
            kind = "C";
            break;
        case PathComponentKind::parent:
            // Parent is written as ".." rather than a letter, so a parent component reads "..:..".
            kind = "..";
            break;
        case PathComponentKind::normal:
            kind = "N";
            break;
        }
        out.push_back(std::string(kind) + ":" + std::string(c.text));
    }
    return out;
}

// The rows show the splitting rules. Forward slashes separate like backslashes, doubled separators
// leave no empty component, and a trailing separator adds nothing. A lone "." is dropped outside
// verbatim paths. A UNC prefix needs both server and share. A digit before a colon is part of a
// name.
TEST(WindowsPath, SplitsEveryPrefixFormIntoComponents) {
    struct Case {
        std::string path;
        std::vector<std::string> components;
    };
    // The empty path yields no components at all, not an empty normal component.
    const std::vector<Case> cases = {
        {"", {}},
        {"C:\\", {"P:C:", "R:\\"}},
        {"C:", {"P:C:"}},
        {"C:foo", {"P:C:", "N:foo"}},
        {"c:/Games//App/", {"P:c:", "R:/", "N:Games", "N:App"}},
        {"\\\\?\\C:\\Games\\App", {"P:\\\\?\\C:", "R:\\", "N:Games", "N:App"}},
        {"\\\\?\\C:\\", {"P:\\\\?\\C:", "R:\\"}},
        // Verbatim paths separate at backslashes only and keep "." as a component.
        {"\\\\?\\C:\\a/b\\.\\..", {"P:\\\\?\\C:", "R:\\", "N:a/b", "C:.", "..:.."}},
        {"\\\\?\\UNC\\server\\share\\dir", {"P:\\\\?\\UNC\\server\\share", "R:\\", "N:dir"}},
        {"\\\\?\\UNC\\server", {"P:\\\\?\\UNC\\server"}},
        {"\\\\?\\Volume{1}\\x", {"P:\\\\?\\Volume{1}", "R:\\", "N:x"}},
        {"\\\\server\\share", {"P:\\\\server\\share", "R:\\"}},
        {"//server/share/dir", {"P://server/share", "R:/", "N:dir"}},
        {"\\\\.\\COM1", {"P:\\\\.\\COM1", "R:\\"}},
        // Not a complete network prefix: an ordinary rooted path.
        {"\\\\server", {"R:\\", "N:server"}},
        {"\\Windows\\.\\x", {"R:\\", "N:Windows", "N:x"}},
        {"./a/../b", {"C:.", "N:a", "..:..", "N:b"}},
        {"a\\.", {"N:a"}},
        // A digit is no drive letter: "1:" is a name.
        {"1:\\x", {"N:1:", "N:x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(c.path), c.components) << c.path;
    }
}

// The file name comes from the last normal component. A trailing "." is skipped, so C:\App\. names
// App, while a trailing ".." leaves no name. A bare prefix or root has neither name nor parent,
// yet a single relative name such as app.exe does report a parent.
TEST(WindowsPath, FileNameAndParentFollowTheLastComponent) {
    struct Case {
        std::string path;
        std::optional<std::string> file_name;
        bool has_parent;
    };
    const std::vector<Case> cases = {
        {"", std::nullopt, false},
        {"C:\\", std::nullopt, false},
        {"C:", std::nullopt, false},
        {"\\\\?\\C:\\", std::nullopt, false},
        {"\\\\server\\share\\", std::nullopt, false},
        {"C:\\Program Files\\App\\", "App", true},
        {"C:\\App\\..", std::nullopt, true},
        {"C:\\App\\.", "App", true},
        {"app.exe", "app.exe", true},
        {"\\\\?\\UNC\\server\\share\\dir", "dir", true},
    };
    for (const auto& c : cases) {
        const auto name = path_file_name(c.path);
        // The result is rebuilt as std::optional<std::string> so that it compares against the
        // table's column type.
        EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, c.file_name) << c.path;
        EXPECT_EQ(path_has_parent(c.path), c.has_parent) << c.path;
    }
}

// A path is qualified when it has a drive letter with a root, a complete server\share prefix with
// or without a root, or a verbatim prefix. Drive-relative forms, root-relative forms, dot forms,
// unexpanded variables, a lone \\server and a leading space all resolve against some current
// folder, so they are not qualified.
TEST(WindowsPath, FullyQualifiedPathsNameTheirDriveOrShareAndRoot) {
    struct Case {
        std::string path;
        bool qualified;
    };
    const std::vector<Case> cases = {
        {"C:\\Windows\\x.exe", true},
        {"c:/x", true},
        {"C:\\", true},
        {"\\\\server\\share\\x", true},
        {"\\\\?\\C:\\x", true},
        {"\\\\?\\UNC\\s\\sh\\x", true},
        {"C:x.exe", false},
        {"C:", false},
        {"\\Windows\\x.exe", false},
        {"rundll32.exe", false},
        {".\\app.exe", false},
        {"", false},
        {"\\\\server\\share", true},
        {"\\\\server\\share\\dir", true},
        {"//server/share/dir", true},
        {"\\\\?\\C:\\App", true},
        {"\\\\?\\UNC\\server\\share", true},
        {"\\\\?\\Volume{1}\\x", true},
        // Resolved against the current folder of the process or of a drive.
        {"C:..\\x", false},
        {".", false},
        {"..", false},
        {"Vendor\\App", false},
        {"\\Vendor", false},
        {"/Vendor", false},
        {"%SystemDrive%", false},
        {"\\\\server", false},
        {" C:\\App", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_fully_qualified(c.path), c.qualified) << c.path;
    }
}

// Both separator kinds are stripped together, including mixed runs. A drive root loses its
// backslash and is left as C:, and a string made only of separators becomes empty.
TEST(WindowsPath, TrailingSeparatorsOfEitherKindAreDropped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\App\\", "C:\\App"}, {"C:\\App/\\/", "C:\\App"},
        {"C:\\", "C:"},           {"\\\\", ""},
        {"C:\\App", "C:\\App"},   {"", ""},
    };
    for (const auto& [path, trimmed] : cases) {
        EXPECT_EQ(without_trailing_separators(path), trimmed) << path;
    }
}

} // namespace
} // namespace pimbel::core
