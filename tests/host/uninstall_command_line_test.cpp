// Choosing, splitting and quoting uninstall commands.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <utility>
#include <variant>

#include "uninstall/command_line.h"

namespace pimbel::uninstall {
namespace {

using Args = std::vector<std::string>;

// Each case pairs raw text with the program and arguments expected back. An unquoted program may
// contain spaces when it ends in a name such as "uninstall.exe" followed by white space, and the
// last such ".exe" counts, as in "my.exe.config.exe". Where none is usable, as in "setup.exe,1",
// the split falls at the first white space. Quotation marks inside an argument are dropped, and an
// empty quoted program gives an empty program with its arguments still read.
TEST(SplitCommandLine, Examples) {
    struct Case {
        const char* text;
        const char* program;
        Args args;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\App\\unins000.exe\" /SILENT",
         "C:\\Program Files\\App\\unins000.exe",
         {"/SILENT"}},
        {"C:\\Program Files\\App\\uninstall.exe /S", "C:\\Program Files\\App\\uninstall.exe", {"/S"}},
        {"MsiExec.exe /X{1234-5678}", "MsiExec.exe", {"/X{1234-5678}"}},
        {"C:\\App\\Setup.EXE", "C:\\App\\Setup.EXE", {}},
        {"rundll32.exe dfshim.dll,ShArpMaintain App.application",
         "rundll32.exe",
         {"dfshim.dll,ShArpMaintain", "App.application"}},
        {"C:\\App\\uninst.bat /q", "C:\\App\\uninst.bat", {"/q"}},
        {"C:\\App\\uninst.exe /D=\"C:\\Program Files\\App\"",
         "C:\\App\\uninst.exe",
         {"/D=C:\\Program Files\\App"}},
        {"C:\\App\\my.exe.config.exe /x", "C:\\App\\my.exe.config.exe", {"/x"}},
        {"C:\\App\\remove", "C:\\App\\remove", {}},
        {"C:\\App\\setup.exe,1 /x", "C:\\App\\setup.exe,1", {"/x"}}, // no usable ".exe": split at the blank
        {"\"C:\\App\\a.exe /x", "\"C:\\App\\a.exe", {"/x"}},         // unpaired mark stays in the program
        {"C:\\App\\a.exe\t/x", "C:\\App\\a.exe", {"/x"}},
        {"C:\\卸载\u3000/x", "C:\\卸载", {"/x"}}, // non-ASCII white space separates
        {"\"\" /x", "", {"/x"}},
    };
    for (const Case& c : cases) {
        // Streaming c.text into each expectation makes a failure name the input that caused it.
        const ParsedCommand parsed = split_command_line(c.text);
        EXPECT_EQ(parsed.program, c.program) << c.text;
        EXPECT_EQ(parsed.args, c.args) << c.text;
    }
}

// The machine's files are the set, and is_file records every path it is asked about in `asked`, so
// the tests can check which probes were made and in what order as well as the result.
TEST(ReadUninstallCommand, UnquotedFullPathsRunTheLongestPrefixThatNamesAFile) {
    // Files on a small machine; "C:\Tools\My" is a folder, and a planted "C:\Tools\My.exe" exists.
    const std::set<std::string> files = {
        "C:\\Program Files\\Telegram Desktop\\uninstall.bat",
        "C:\\Tools\\My App\\uninst.cmd",
        "C:\\Tools\\My.exe",
        "C:\\Tools\\Foo.exe Bar\\uninst.exe",
        "C:\\Tools\\Foo.exe",
        "C:\\App\\uninst.exe",
        "C:\\App\\my.exe.config.exe",
        "C:\\Apps\\A B\\un",
        "C:\\Apps\\A",
        "\\\\server\\share\\My Tool\\remove.exe",
    };
    std::vector<std::string> asked;
    // A folder such as "C:\Tools\My" is absent from the set, so asking about it answers false,
    // just as a missing path does.
    const FileExists is_file = [&](std::string_view path) {
        asked.emplace_back(path);
        return files.contains(std::string(path));
    };
    struct Case {
        const char* text;
        const char* program;
        Args args;
        // Expected cut_at_space: false when the whole text or a quoted program names the program,
        // and true when a shorter prefix ending at white space was taken.
        bool cut;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Telegram Desktop\\uninstall.bat",
         "C:\\Program Files\\Telegram Desktop\\uninstall.bat",
         {},
         false},
        {"C:\\Tools\\My App\\uninst.cmd /x", "C:\\Tools\\My App\\uninst.cmd", {"/x"}, true},
        // The longest prefix wins over an earlier ".exe" followed by a blank.
        {"C:\\Tools\\Foo.exe Bar\\uninst.exe /S", "C:\\Tools\\Foo.exe Bar\\uninst.exe", {"/S"}, true},
        {"C:\\App\\uninst.exe  /D=\"C:\\Program Files\\App\"",
         "C:\\App\\uninst.exe",
         {"/D=C:\\Program Files\\App"},
         true},
        {"C:\\App\\my.exe.config.exe /x", "C:\\App\\my.exe.config.exe", {"/x"}, true},
        {"C:\\Apps\\A B\\un\t/q\u3000/r", "C:\\Apps\\A B\\un", {"/q", "/r"}, true},
        {"\\\\server\\share\\My Tool\\remove.exe /u", "\\\\server\\share\\My Tool\\remove.exe", {"/u"}, true},
        // Quoted commands and bare names keep their own rules, and nothing is asked about them.
        {"\"C:\\Tools\\My\" /x", "C:\\Tools\\My", {"/x"}, false},
        {"MsiExec.exe /X{1234}", "MsiExec.exe", {"/X{1234}"}, false},
        {"uninst /S", "uninst", {"/S"}, false},
    };
    for (const Case& c : cases) {
        const UninstallCommand read = read_uninstall_command(c.text, is_file);
        // An empty `missing` means some prefix named a file.
        EXPECT_EQ(read.missing, "") << c.text;
        EXPECT_EQ(read.parsed.program, c.program) << c.text;
        EXPECT_EQ(read.parsed.args, c.args) << c.text;
        EXPECT_EQ(read.cut_at_space, c.cut) << c.text;
    }
    // Clearing `asked` here shows that quoted commands and bare names make no probe at all.
    asked.clear();
    read_uninstall_command("\"C:\\Tools\\My\" /x", is_file);
    read_uninstall_command("MsiExec.exe /X{1234}", is_file);
    EXPECT_TRUE(asked.empty());

    // The whole text first, then each prefix ending at white space, longest first.
    read_uninstall_command("C:\\Gone\\a b  c", is_file);
    // The run of two blanks yields a single prefix "C:\Gone\a b" with no trailing blank, so there
    // are three probes in all, the whole text first.
    EXPECT_EQ(asked, (std::vector<std::string>{"C:\\Gone\\a b  c", "C:\\Gone\\a b", "C:\\Gone\\a"}));

    // No prefix names a file: nothing runs, and the text says what was looked for.
    const std::pair<const char*, const char*> missing[] = {
        {"C:\\Tools\\Gone App\\uninst.cmd /x", "C:\\Tools\\Gone App\\uninst.cmd /x"},
        {"C:\\Missing\\un.exe /S", "C:\\Missing\\un.exe"},
        {"C:\\App\\remove", "C:\\App\\remove"},
        {"C:\\Tools\\My", "C:\\Tools\\My"}, // a folder is no program
    };
    for (const auto& [text, reported] : missing) {
        const UninstallCommand read = read_uninstall_command(text, is_file);
        EXPECT_EQ(read.missing, reported) << text;
        EXPECT_EQ(read.parsed.program, "") << text;
    }
}

TEST(SplitArguments, QuotesAndBlanks) {
    // Unlike build_command_line, an empty quoted pair yields no argument here. In "a\"b" the
    // backslash stays and the mark opens a quoted run that is then dropped. No-break, em and
    // ideographic spaces, vertical tabs and form feeds all separate arguments.
    const std::pair<const char*, Args> cases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"\" x \"\"", {"x"}}, // empty quote pairs give no argument
        {"a\"b c", {"ab c"}},   // unclosed quote runs to the end
        {"a\\\"b", {"a\\b"}},   // no backslash escaping
        {"x\u00A0y\u2003z", {"x", "y", "z"}},
        {"a\vb\fc", {"a", "b", "c"}},
    };
    for (const auto& [text, args] : cases) {
        EXPECT_EQ(split_arguments(text), args) << text;
    }
}

// The quiet command is chosen only when asked for and not blank; otherwise the normal one is
// chosen. When the normal one is empty, the quiet one is returned even if quiet was not requested,
// untrimmed. A value made only of an ideographic space counts as blank, so nothing is chosen.
TEST(ChooseUninstallCommand, OrderAndBlanks) {
    inventory::InstalledProgram p;
    p.uninstallString = "u.exe";
    p.quietUninstallString = "q.exe /S";
    EXPECT_EQ(choose_uninstall_command(p, false), "u.exe");
    EXPECT_EQ(choose_uninstall_command(p, true), "q.exe /S");
    p.quietUninstallString = "  ";
    EXPECT_EQ(choose_uninstall_command(p, true), "u.exe");
    p.uninstallString = "";
    p.quietUninstallString = " q.exe ";
    EXPECT_EQ(choose_uninstall_command(p, false), " q.exe "); // as stored
    p.quietUninstallString = "\u3000";
    EXPECT_FALSE(choose_uninstall_command(p, false));
}

// CommandLineToArgvW's documented rules for the arguments after the program name: white space
// separates outside quotes; 2n backslashes before a quotation mark give n and the mark toggles
// quoting; 2n+1 give n and a literal mark; other backslashes are literal; inside quotes a doubled
// mark gives one literal mark.
Args reference_split(const std::string& line) {
    // Skips the program name. A quoted name ends just past its closing mark: for "\"C:\a.exe\""
    // that is index 10, the line's end, so no arguments follow. An unquoted name ends at the first
    // blank or tab.
    std::size_t i = 0;
    if (line[0] == '"') {
        i = line.find('"', 1) + 1;
    } else {
        i = line.find_first_of(" \t");
    }
    Args args;
    while (true) {
        // Only spaces and tabs separate here, unlike split_arguments.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= line.size()) {
            return args;
        }
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (line[i] == '"') {
                // Inside quotes, a doubled mark gives one literal mark instead of closing and
                // reopening.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(line[i++]);
            }
        }
        // An argument written as "" reaches here empty and is still pushed, which is how empty
        // arguments make the round trip.
        args.push_back(arg);
    }
}

// A fixed seed makes any failing line repeat. Lists of 0 to 4 arguments, each 0 to 6 pieces long,
// mix backslash runs, marks, blanks, tabs and non-ASCII text, and empty arguments come up as well.
// ASSERT stops at the first line that does not survive.
TEST(BuildCommandLine, RandomArgumentListsSurviveTheRoundTrip) {
    std::mt19937 random(20261216);
    const std::string alphabet[] = {"a", "Z", "\\", "\\\\", "\"", " ", "\t", "/", "=", "微", "-"};
    for (int round = 0; round < 5000; ++round) {
        Args args(random() % 5);
        for (std::string& arg : args) {
            const std::size_t length = random() % 7;
            for (std::size_t k = 0; k < length; ++k) {
                arg += alphabet[random() % std::size(alphabet)];
            }
        }
        const std::string line = build_command_line("C:\\Program Files\\App\\un.exe", args);
        ASSERT_EQ(reference_split(line), args) << line;
    }
}

TEST(BuildCommandLine, Forms) {
    // The program is quoted even with no arguments.
    EXPECT_EQ(build_command_line("C:\\a.exe", {}), "\"C:\\a.exe\"");
    EXPECT_EQ(build_command_line("C:\\a.exe", {"/S", "", "a b", "c\\", "d\\ e\\", "q\"x"}),
              "\"C:\\a.exe\" /S \"\" \"a b\" c\\ \"d\\ e\\\\\" q\\\"x");
}

// Recognition ignores case and trailing dots and spaces. A name that is only "bat", the ".batch"
// extension, and "..." are not batch files.
TEST(BatchFile, RecognisedAsWindowsRunsIt) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\App\\uninst.bat", true},
        {"C:\\App\\UNINST.CMD", true},
        {"C:\\App\\uninst.bat. .", true},
        {"C:\\App\\uninst.exe", false},
        {"C:\\App\\bat", false},
        {"C:\\App\\x.batch", false},
        {"...", false},
    };
    for (const auto& [path, batch] : cases) {
        EXPECT_EQ(is_batch_file(path), batch) << path;
    }
}

// What the command interpreter does with the line after "/s /c": it drops the first and the last
// quotation mark, then reads the rest; outside quotation marks & | < > ^ ( ) act and blanks, tabs,
// commas, semicolons and equals signs separate the batch file's parameters. Answers the parameters
// with their quotation marks removed (as %~1 gives them), or none when a sign would act.
std::optional<Args> interpreter_reads(const std::string& line) {
    // The line must contain this marker and end in a mark. The marker's opening mark and the final
    // mark are what the interpreter strips, so `rest` is only what lies between them.
    const std::string marker = " /d /v:off /s /c \"";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos || line.back() != '"') {
        return std::nullopt;
    }
    const std::string rest = line.substr(at + marker.size(), line.size() - at - marker.size() - 1);
    Args words;
    std::string word;
    bool quoted = false, in_word = false;
    for (const char c : rest) {
        // A mark switches quoting and starts a word, so "" alone yields an empty word, matching an
        // empty argument.
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && std::string_view("&|<>^()").find(c) != std::string_view::npos) {
            return std::nullopt;
        } else if (!quoted && std::string_view(" \t,;=").find(c) != std::string_view::npos) {
            if (in_word) {
                words.push_back(std::exchange(word, {}));
            }
            in_word = false;
        } else {
            word.push_back(c);
            in_word = true;
        }
    }
    // A quote left open means the line does not read as intended, so it counts as no reading.
    if (quoted) {
        return std::nullopt;
    }
    if (in_word) {
        words.push_back(word);
    }
    return words;
}

// The batch path itself holds & and parentheses, and the arguments draw on every sign the
// interpreter acts on and every separator it uses. Marks and percent signs are left out of the
// alphabet because build_batch_command_line refuses them. "!" is read as a plain character here,
// consistent with the /v:off that is passed.
TEST(BatchCommandLine, NoSignEverActsAndEveryArgumentArrivesWhole) {
    std::mt19937 random(4);
    const std::string alphabet[] = {"a", "/",  "&", "|", "<", ">",  "^", "(",  ")",
                                    " ", "\t", ",", ";", "=", "\\", "!", "微", ":"};
    for (int round = 0; round < 5000; ++round) {
        Args args(random() % 5);
        for (std::string& arg : args) {
            for (std::size_t k = random() % 6; k > 0; --k) {
                arg += alphabet[random() % std::size(alphabet)];
            }
        }
        // The expected reading is the batch path followed by each argument whole, in order.
        const auto line =
            build_batch_command_line("C:\\Windows\\system32\\cmd.exe", "C:\\R&D (x)\\un.bat", args);
        ASSERT_TRUE(line.ok());
        const std::string& text = *line;
        Args expected = {"C:\\R&D (x)\\un.bat"};
        expected.insert(expected.end(), args.begin(), args.end());
        ASSERT_EQ(interpreter_reads(text), expected) << text;
    }
}

TEST(BatchCommandLine, FormsAndRefusals) {
    const auto line =
        build_batch_command_line("C:\\W\\cmd.exe", "C:\\App\\un.bat", {"/q", "", "/log=C:\\R&D"});
    ASSERT_TRUE(line.ok());
    // "/q" stays bare, the empty argument becomes "", and "/log=C:\R&D" is quoted because of its &
    // and =. The whole text after /c is wrapped in one more pair of marks for /s to strip.
    EXPECT_EQ(*line, "\"C:\\W\\cmd.exe\" /d /v:off /s /c \"\"C:\\App\\un.bat\" /q \"\" \"/log=C:\\R&D\"\"");
    // An argument holding a mark, a percent sign, a line feed, a carriage return or a NUL is
    // refused, and the error text is that argument whole, the NUL case included by its explicit
    // length.
    const std::pair<std::string, std::string> refused[] = {
        {"a\"&calc", "a\"&calc"},
        {"%PATH%", "%PATH%"},
        {"a\nb", "a\nb"},
        {"a\rb", "a\rb"},
        {std::string("a\0&b", 4), std::string("a\0&b", 4)},
    };
    for (const auto& [arg, text] : refused) {
        const auto result = build_batch_command_line("cmd.exe", "C:\\un.bat", {"/S", arg});
        ASSERT_FALSE(result.ok()) << arg;
        EXPECT_EQ(result.error().text, text);
    }
    // A percent sign in the batch path itself is refused too, and the path is reported.
    EXPECT_EQ(build_batch_command_line("cmd.exe", "C:\\100%\\un.bat", {}).error().text, "C:\\100%\\un.bat");
}

} // namespace
} // namespace pimbel::uninstall
