/*
 * Checks small system rules. These cover the system drive letter, which drive a disk-info request
 * means, and how that answer is written as JSON. They also cover which text counts as a web link,
 * how an explorer command line is quoted, and the texts shown when elevation or opening a link
 * fails.
 */
#include "core/json.h"
#include "system/drive_choice.h"
#include "system/shell_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::system {
namespace {

// Only an ASCII letter in first place counts, and it is upper-cased even without a colon, as z
// shows. Anything else, including an unset or empty value, gives C.
TEST(SystemDrive, FirstLetterOfSystemRoot) {
    struct Case {
        std::optional<std::string> root;
        char letter;
    };
    const std::vector<Case> cases = {
        {"C:\\Windows", 'C'}, {"d:\\WINNT", 'D'},  {std::nullopt, 'C'}, {"", 'C'},
        {"1:\\x", 'C'},       {"\\\\server", 'C'}, {"É:\\", 'C'},       {"z", 'Z'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system_drive_letter(c.root), c.letter) << c.root.value_or("(unset)");
    }
}

// After trimming, an empty request means the system drive. Otherwise the first character decides:
// it is upper-cased when it is an ASCII letter and replaced by the system letter when it is not.
// system is true whenever the chosen letter equals the system letter, so c: reports true.
TEST(DiskInfoDrive, RequestOrSystemDrive) {
    struct Case {
        std::optional<std::string> requested;
        char letter;
        bool system;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 'C', true}, {"", 'C', true},   {"  ", 'C', true},
        {"\u3000\t", 'C', true}, // white space beyond ASCII is trimmed as well
        {"1:", 'C', true},         {"É:", 'C', true}, {"d:\\data\\x", 'D', false},
        {"  e", 'E', false},       {"c:", 'C', true}, {"\u3000f:\\", 'F', false},
    };
    for (const Case& c : cases) {
        const DriveChoice choice = choose_drive(c.requested, 'C');
        EXPECT_EQ(choice.letter, c.letter) << c.requested.value_or("(null)");
        EXPECT_EQ(choice.system, c.system) << c.requested.value_or("(null)");
    }
    // The system letter may come in either case.
    EXPECT_TRUE(choose_drive(std::string("D:"), 'D').system);
}

// The letter gains a colon, and used is total minus free, so 1000 and 250 give 750.
TEST(DiskInfoDrive, AnswerObject) {
    EXPECT_EQ(core::dump_compact(disk_info_json({'D', false}, 1000, 250)),
              R"({"drive":"D:","system":false,"total":1000,"free":250,"used":750})");
    // Free above total (quotas, racing writers) reports nothing used instead of wrapping around.
    EXPECT_EQ(disk_info_json({'C', true}, 100, 101)["used"], 0);
    // With nothing free, the full 64-bit total is reported as used.
    EXPECT_EQ(disk_info_json({'C', true}, UINT64_MAX, 0)["used"], UINT64_MAX);
}

TEST(WebUrl, OnlyLowerCaseHttpAndHttpsLinksInOnePiece) {
    for (const char* url : {"http://a.example/", "https://a.example/x?y=1#z", "https://", "http://",
                            "https://例子.example/路径?q=%20"}) {
        EXPECT_TRUE(is_web_url(url)) << url;
    }
    const std::vector<std::string> refused = {
        "HTTPS://a.example", "Http://a", "ftp://a", "file:///C:/Windows/notepad.exe", "javascript:alert(1)",
        "C:\\Windows\\notepad.exe", " https://a", "https:/a", "https:", "http", "",
        // Pieces that would leave the link inside the browser's command line.
        "https://a\" --flag", "https://a b", "https://a\tb", "https://a\nb", "https://a\x7F",
        std::string("https://a\0b", 11)};
    for (const std::string& url : refused) {
        EXPECT_FALSE(is_web_url(url)) << url;
    }
}

// The argument is quoted when it is empty or holds a space or tab. Inside quotes a double quote
// becomes \", and backslashes before a quote or before the closing quote are doubled, so a
// trailing backslash cannot swallow the closing quote. Thus a "b\" becomes "a \"b\\\"".
TEST(ExplorerCommandLine, FullPathAndOneArgumentQuotedOnlyWhenNeeded) {
    struct Case {
        const char* argument;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"C:\\Apps", "C:\\Windows\\explorer.exe C:\\Apps"},
        {"C:\\Program Files\\App", "C:\\Windows\\explorer.exe \"C:\\Program Files\\App\""},
        {"/select,C:\\Program Files\\a.exe",
         "C:\\Windows\\explorer.exe \"/select,C:\\Program Files\\a.exe\""},
        {"/select,C:\\a.exe", "C:\\Windows\\explorer.exe /select,C:\\a.exe"},
        {"C:\\Program Files\\",
         "C:\\Windows\\explorer.exe \"C:\\Program Files\\\\\""}, // the closing quote stays
        {"a\tb", "C:\\Windows\\explorer.exe \"a\tb\""},
        {"a \"b\\\"", "C:\\Windows\\explorer.exe \"a \\\"b\\\\\\\"\""},
        {"", "C:\\Windows\\explorer.exe \"\""},
        {"C:\\微 信", "C:\\Windows\\explorer.exe \"C:\\微 信\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(explorer_command_line("C:\\Windows\\explorer.exe", c.argument), c.line) << c.argument;
    }
    // A Windows folder with a blank is quoted as one program path.
    EXPECT_EQ(explorer_command_line("D:\\Win Dows\\explorer.exe", "C:\\Apps"),
              "\"D:\\Win Dows\\explorer.exe\" C:\\Apps");
}

// Codes 2 and 5 get their own wording, and any other code, 0 included, gets the generic
// launch-failure text. Each text ends with the code.
TEST(ShellTexts, FailureCodes) {
    EXPECT_EQ(elevation_failure_text(2), "提权未完成：找不到程序文件（代码 2）");
    EXPECT_EQ(elevation_failure_text(5), "提权未完成：已取消授权或权限被拒绝（代码 5）");
    EXPECT_EQ(elevation_failure_text(31), "提权未完成：启动失败（代码 31）");
    EXPECT_EQ(elevation_failure_text(0), "提权未完成：启动失败（代码 0）");
    EXPECT_EQ(url_failure_text(31), "无法打开链接（代码 31）");
}

} // namespace
} // namespace pimbel::system
