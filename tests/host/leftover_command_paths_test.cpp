/*
 * Table tests for two command-line helpers: exe_path_from_command finds the executable a command
 * starts with, and last_path_component finds the final name of a path, each answering std::nullopt
 * when there is none.
 */
#include "core/command_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pimbel::leftover {
namespace {

// One row shared by both tables: the input text and the expected answer, where std::nullopt means
// nothing is found.
struct CommandCase {
    std::string text;
    std::optional<std::string> result;
};

// The .exe ending is matched without regard to case and must end the text or be followed by a
// space, tab, CR, LF or form feed, so a trailing ,0 icon index rules app.exe out. Empty or blank
// commands give nothing.
TEST(ExePathFromCommand, FindsTheExecutableOfQuotedAndUnquotedCommands) {
    const std::vector<CommandCase> cases = {
        {"\"C:\\Program Files\\App\\unins000.exe\" /SILENT", "C:\\Program Files\\App\\unins000.exe"},
        {"C:\\App\\Uninstall.EXE /S", "C:\\App\\Uninstall.EXE"},
        {"C:\\App\\app.exe,0", std::nullopt},
        {"MsiExec.exe /X{1234-5678}", "MsiExec.exe"},
        {"\"C:\\App\\readme.txt\"", std::nullopt},
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"\"\"", std::nullopt},
        {"\"exe\" x.exe", std::nullopt}, // a closed quote decides alone
        {"\".exe\"", ".exe"},
        {"C:\\a.exefoo", std::nullopt},
        // The first ".exe" that ends the text or is followed by a blank wins.
        {"C:\\a.exefoo\\b.exe -x", "C:\\a.exefoo\\b.exe"},
        {"  C:\\App\\x.ExE\t", "C:\\App\\x.ExE"},
        {"C:\\App\\x.exe\v/S", std::nullopt}, // vertical tab is not one of the blanks
        {"C:\\App\\x.exe\r\n", "C:\\App\\x.exe"},
        {"C:\\App\\x.exe\f", "C:\\App\\x.exe"},
        // A quote without its partner stays part of the text.
        {"\"C:\\Program Files\\App\\u.exe /S", "\"C:\\Program Files\\App\\u.exe"},
        {"\"C:\\Pro\"gram.exe\"", std::nullopt},
        {"C:\\应用\\卸载.exe", "C:\\应用\\卸载.exe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::exe_path_from_command(c.text), c.result) << c.text;
    }
}

TEST(LastPathComponent, AnswersTheFinalNameOrNone) {
    const std::vector<CommandCase> cases = {
        {"C:\\Program Files\\Vendor\\App\\", "App"},
        {"\"D:\\Tools\\Foo\"", "Foo"},
        {"  \"\"D:\\Tools\\Foo\\\\//\"  ", "Foo"},
        {"C:\\", std::nullopt},
        {"C:", std::nullopt},
        {"\\", std::nullopt},
        {"\\\\server\\share\\", std::nullopt},
        {"\\\\?\\C:\\", std::nullopt},
        {"C:\\App\\..", std::nullopt},
        {"C:\\App\\.", "App"},
        {"", std::nullopt},
        {"\"\"", std::nullopt},
        {"app.exe", "app.exe"},
        {"C:/Games/我的游戏/", "我的游戏"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::last_path_component(c.text), c.result) << c.text;
    }
}

} // namespace
} // namespace pimbel::leftover
