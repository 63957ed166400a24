// Launching uninstallers: exact argument lists through the real CommandLineToArgvW, exit codes,
// program resolution and launch failures.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <random>

#include "core/text.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "uninstall/command_line.h"
#include "uninstall/program_launch.h"

namespace pimbel::uninstall {
namespace {

using testing::read_file;

// Splits a command line the way a started program sees it, using the system's own
// CommandLineToArgvW, and converts each argument back from UTF-16. Index 0 is the program name and
// is skipped, so the result compares directly with the argument list handed to build_command_line.
// The array comes back as one allocation, which LocalFree releases.
std::vector<std::string> argv_of(const std::string& line) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(platform::to_wide(line).c_str(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(platform::from_wide(argv[i]));
    }
    LocalFree(argv);
    return args;
}

TEST(Launch, QuotingRoundTripsThroughCommandLineToArgvW) {
    // A fixed seed of 7 makes every run draw the same 3000 cases, so a failure repeats exactly;
    // the assertion prints the failing command line.
    std::mt19937 random(7);
    // The pieces are the ones CommandLineToArgvW parses specially: single and doubled backslashes,
    // a quote, a space, a tab, plus a non-ASCII character and '=' to check UTF-8 to UTF-16
    // conversion and plain text.
    const std::string alphabet[] = {"a", "\\", "\\\\", "\"", " ", "\t", "微", "="};
    for (int round = 0; round < 3000; ++round) {
        // random() % 5 gives 0 to 4 arguments, so an empty argument list is tried too.
        std::vector<std::string> args(random() % 5);
        for (std::string& arg : args) {
            // Each argument gets 0 to 6 pieces, so empty arguments occur; an empty argument must
            // come back as "" rather than disappear.
            for (std::size_t k = random() % 7; k > 0; --k) {
                arg += alphabet[random() % std::size(alphabet)];
            }
        }
        // The program path contains a space, so it must be quoted as well; argv_of drops it before
        // comparing.
        const std::string line = build_command_line("C:\\Program Files\\x.exe", args);
        ASSERT_EQ(argv_of(line), args) << line;
    }
}

// Waits with no time limit for a successfully launched process to end, then reads its exit code
// from the process handle held by the result. Callers check ok() first. If GetExitCodeProcess
// fails, code keeps its starting value of 0.
DWORD wait_exit(const LaunchResult& launched) {
    WaitForSingleObject(launched->get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(launched->get(), &code);
    return code;
}

// The fake uninstaller writes each argument it receives on its own line to the file named by
// PIMBEL_FAKE_LOG, and exits with the code named by PIMBEL_FAKE_EXIT.
TEST(Launch, ChildGetsTheExactArgumentsAndItsExitCode) {
    const std::wstring log = testing::exe_folder() + L"\\fake_uninstaller.log";
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", log.c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", L"3010");
    const std::string fake = platform::from_wide(testing::exe_folder()) + "\\fake_uninstaller.exe";
    // The list holds an empty argument, one with a space, a trailing backslash, an embedded quote
    // and non-ASCII text. The empty one shows up as the blank line between "/S" and "a b" in the
    // expected log.
    const std::vector<std::string> args = {"/S", "", "a b", "tail\\", "q\"x", "卸载"};
    const LaunchResult launched = launch_program(fake, args);
    ASSERT_TRUE(launched.ok()) << launched.error().text;
    // 3010 must arrive unchanged as the child's exit code.
    EXPECT_EQ(wait_exit(launched), 3010u);
    EXPECT_EQ(read_file(log), "/S\n\na b\ntail\\\nq\"x\n卸载\n");

    // Status codes come back whole; the runner reads them as signed numbers.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", L"0xC0000005");
    // This is launched with no arguments; only the exit code matters here.
    const LaunchResult crashed = launch_program(fake, {});
    ASSERT_TRUE(crashed.ok());
    // Worked number: 0xC0000005 is 3221225477 as a DWORD, and 3221225477 − 4294967296 =
    // −1073741819 as an int32. This shows the high bit survives the whole exit-code path.
    EXPECT_EQ(static_cast<std::int32_t>(wait_exit(crashed)), -1073741819);

    // A path without ".exe" runs the ".exe" beside it.
    const LaunchResult bare = launch_program(fake.substr(0, fake.size() - 4), {});
    // Only the start is checked; this child is not waited for.
    EXPECT_TRUE(bare.ok()) << bare.error().text;
    // Passing null removes the variable, so children started by later tests do not write this log.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", nullptr);
}

TEST(Launch, ResolvesBareNamesAndReportsFailures) {
    // A bare name without a dot is found in the system folder with ".exe" appended.
    const auto msiexec = resolve_program("msiexec");
    // resolve_program's error is a plain string, unlike launch_program's, which has text and code.
    ASSERT_TRUE(msiexec.ok()) << msiexec.error();
    // ends_with is case-sensitive, so the resolved path must spell the folder as lowercase
    // "system32".
    EXPECT_TRUE(platform::from_wide(*msiexec).ends_with("\\system32\\msiexec.exe"))
        << platform::from_wide(*msiexec);
    // This program's own folder is never searched.
    const auto own = resolve_program("fake_uninstaller");
    // fake_uninstaller.exe does exist beside this test program, yet resolving its bare name fails.
    ASSERT_FALSE(own.ok());
    EXPECT_EQ(own.error(), "program not found");

    // The three failures are a name found nowhere, an empty path and a path ending in a separator.
    // The last two have no file-name part at all.
    const std::pair<const char*, const char*> failures[] = {
        {"no-such-program-anywhere", "program not found"},
        {"", "program path has no file name"},
        {"C:\\App\\", "program path has no file name"},
    };
    // Each failure is reported through launch_program's error text, with the same wording
    // resolve_program uses for a name it cannot find.
    for (const auto& [program, text] : failures) {
        const LaunchResult r = launch_program(program, {});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().text, text);
    }
    // A full path that does not exist yields a nonzero OS code rather than a fixed text. The text
    // must contain " (os error N)", where N is that same code.
    const LaunchResult missing = launch_program("C:\\Missing\\un.exe", {});
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().code, 0u);
    EXPECT_NE(missing.error().text.find(" (os error " + std::to_string(missing.error().code) + ")"),
              std::string::npos);
}

TEST(Launch, BatchFileReceivesEveryArgumentAsTextAndNoSignActs) {
    // Both paths sit at the drive root and contain no spaces.
    const std::wstring folder = L"C:\\pimbel-batch";
    const std::wstring marker = L"C:\\pimbel-batch-marker";
    // The folder and marker are cleared first, so nothing left by an earlier run can satisfy or
    // spoil the checks below.
    testing::remove_test_tree(folder);
    DeleteFileW(marker.c_str());
    testing::make_dirs(folder);
    // The batch file starts the program in its own folder (%~dp0), so the fake must be copied next
    // to it.
    ASSERT_TRUE(CopyFileW((testing::exe_folder() + L"\\fake_uninstaller.exe").c_str(),
                          (folder + L"\\fake_uninstaller.exe").c_str(), FALSE));
    // The batch file hands its arguments on as it got them; the program records what arrives.
    testing::write_file(folder + L"\\un.bat",
                        "@\"%~dp0fake_uninstaller.exe\" %*\r\n@exit /b %ERRORLEVEL%\r\n");
    // Since "%*" forwards the arguments as cmd received them, the log shows exactly what survived
    // the batch interpreter.
    const std::wstring log = folder + L"\\log.txt";
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", log.c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", L"7");

    // Each argument carries something cmd treats specially (&, |, >, <, parentheses, caret, '!', a
    // space, emptiness) or non-ASCII text. If cmd acted on the second or fourth one, it would
    // create the marker file, which must stay absent.
    const std::vector<std::string> args = {"/S",
                                           "a&echo x>C:\\pimbel-batch-marker",
                                           "/log=C:\\R&D",
                                           "x|echo y>C:\\pimbel-batch-marker",
                                           "(p)",
                                           "^caret",
                                           "<in",
                                           "a b",
                                           "",
                                           "bang!",
                                           "C:\\Program Files\\App",
                                           "卸载"};
    // The name is in upper case, while the file was written as un.bat.
    const LaunchResult launched = launch_program("C:\\pimbel-batch\\UN.BAT", args);
    ASSERT_TRUE(launched.ok()) << launched.error().text;
    // 7 reaches the launcher only because the batch file ends with "exit /b %ERRORLEVEL%", passing
    // the fake's code on.
    EXPECT_EQ(wait_exit(launched), 7u);
    // The expected text matches the fake's log format: each argument followed by a newline.
    std::string expected;
    for (const std::string& arg : args) {
        expected += arg + "\n";
    }
    EXPECT_EQ(read_file(log), expected);
    // An absent marker shows that no "echo x>" inside an argument was run as a command.
    EXPECT_FALSE(testing::exists(marker));

    // What no quoting can keep from acting is refused before anything starts.
    DeleteFileW(log.c_str());
    // The refused values are a percent sign alone, a percent-delimited variable name, a quote that
    // would close the quoting around an '&' command, and a line break. Each must be rejected.
    for (const char* refused : {"100%", "%PATH%", "a\"&echo x>C:\\pimbel-batch-marker", "a\r\necho x"}) {
        // "/S" goes first to show that one bad argument refuses the whole launch.
        const LaunchResult r = launch_program("C:\\pimbel-batch\\un.bat", {"/S", refused});
        ASSERT_FALSE(r.ok()) << refused;
        EXPECT_EQ(r.error().text,
                  std::string("参数含有批处理文件无法安全接收的字符（引号、百分号或换行）：") + refused);
    }
    // The log was deleted above, so its absence shows the fake never started for any refused case.
    EXPECT_FALSE(testing::exists(log));
    EXPECT_FALSE(testing::exists(marker));
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", nullptr);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", nullptr);
    testing::remove_test_tree(folder);
}

TEST(Launch, SystemProgramsComeOnlyFromTheSystemFolder) {
    // This test runs only where require_wine lets it, and the system folder it expects is
    // C:\windows\system32.
    testing::require_wine();
    // Planted programs beside this program (as in a download folder), in the current folder and in a
    // folder that PATH names first, relatively and in full.
    const std::wstring current = L"C:\\pimbel-planted-current";
    const std::wstring on_path = L"C:\\pimbel-planted-path";
    testing::make_dirs(current);
    testing::make_dirs(on_path);
    const std::wstring fake = testing::exe_folder() + L"\\fake_uninstaller.exe";
    std::vector<std::wstring> planted;
    // Four names are copied into each of three folders: this test program's folder, the new
    // current folder and the folder added to PATH. That makes twelve planted copies, all of them
    // the fake, which would write the log if run.
    for (const std::wstring& folder : {testing::exe_folder(), current, on_path}) {
        for (const wchar_t* name : {L"msiexec.exe", L"rundll32.exe", L"cmd.exe", L"planted-tool.exe"}) {
            planted.push_back(folder + L"\\" + name);
            ASSERT_TRUE(CopyFileW(fake.c_str(), planted.back().c_str(), FALSE));
        }
    }
    const std::wstring log = L"C:\\pimbel-planted.log";
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", log.c_str());
    // 32767 characters is the largest value an environment variable can hold.
    wchar_t saved_path[32767];
    GetEnvironmentVariableW(L"PATH", saved_path, 32767);
    // PATH now starts with "." and a relative entry, ahead of the saved PATH.
    SetEnvironmentVariableW(L"PATH", (L".;pimbel-planted-path;" + std::wstring(saved_path)).c_str());
    wchar_t saved_current[1024];
    GetCurrentDirectoryW(1024, saved_current);
    // With the current folder set to a planted one, "." in PATH names it.
    ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));

    // The names mix cases and appear with and without ".exe". Each must resolve under the system
    // folder, compared without regard to ASCII case.
    for (const char* name : {"msiexec", "MsiExec.exe", "RUNDLL32.EXE", "cmd"}) {
        const auto found = resolve_program(name);
        ASSERT_TRUE(found.ok()) << found.error();
        const std::string path = platform::from_wide(*found);
        EXPECT_TRUE(core::starts_with_ascii_ci(path, "C:\\windows\\system32\\")) << path;
    }
    // A name the system does not have is not taken from the current folder or a relative PATH entry.
    EXPECT_EQ(resolve_program("planted-tool").error(), "program not found");
    // With the planted folder now named by its full path, a name the system lacks is found there,
    // with ".exe" appended.
    SetEnvironmentVariableW(L"PATH", (on_path + L";" + saved_path).c_str());
    EXPECT_EQ(resolve_program("planted-tool").value(), on_path + L"\\planted-tool.exe");

    // The real one runs: an unknown product, quietly; and a batch file runs through the real
    // interpreter.
    const LaunchResult launched =
        launch_program("MsiExec.exe", {"/x", "{6A1E0F4C-0000-4000-8000-00000000F1A7}", "/qn"});
    // The name is given in mixed case with its extension; launching resolves it the same way as
    // above.
    ASSERT_TRUE(launched.ok()) << launched.error().text;
    // The wait is limited to 60000 ms. Only the end of the run is required here, not its exit
    // code.
    EXPECT_EQ(WaitForSingleObject(launched->get(), 60000), WAIT_OBJECT_0);
    // The batch file lives in the current folder, next to a planted cmd.exe; exit code 5 comes
    // from the interpreter that actually ran it.
    testing::write_file(current + L"\\un.bat", "@exit /b 5\r\n");
    const LaunchResult batch = launch_program(platform::from_wide(current) + "\\un.bat", {"/S"});
    ASSERT_TRUE(batch.ok()) << batch.error().text;
    EXPECT_EQ(wait_exit(batch), 5u);
    // Every planted copy would have written this log, so its absence shows none of them ran.
    EXPECT_FALSE(testing::exists(log));

    // PATH, the current folder and the variable are restored before the planted files and folders
    // are removed.
    SetCurrentDirectoryW(saved_current);
    SetEnvironmentVariableW(L"PATH", saved_path);
    SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", nullptr);
    for (const std::wstring& path : planted) {
        DeleteFileW(path.c_str());
    }
    testing::remove_test_tree(current);
    testing::remove_test_tree(on_path);
}

} // namespace
} // namespace pimbel::uninstall
