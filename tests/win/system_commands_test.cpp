// Elevation, autostart, disk information and shell opening against Wine's registry and drives, with a
// recording launcher in place of Explorer, the browser and the process exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/command_error.h"
#include "platform/module_path.h"
#include "platform/registry.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "support/recording_launcher.h"
#include "support/sandbox.h"
#include "system/commands.h"
#include "system/system_launcher.h"

namespace pimbel::system {
namespace {

namespace fs = std::filesystem;

using testing::RecordingLauncher;

// Turns either outcome into a string, so one EXPECT_EQ covers both. A normal answer becomes
// "answered " plus compact JSON, which makes an unexpected success visible in the failure; a
// CommandError gives its message. Any other exception propagates.
std::string error_of(const std::function<core::Json()>& command) {
    try {
        const core::Json answer = command();
        return "answered " + core::dump_compact(answer);
    } catch (const core::CommandError& e) {
        return e.what();
    }
}

// The test binary's own path in UTF-8, which restart_as_admin is expected to hand to the launcher
// with the runas verb.
std::string exe_path() {
    return platform::from_wide(platform::executable_path().value());
}

TEST(Elevation, WineRunsEveryoneAsAdministrator) {
    EXPECT_EQ(is_elevated(), true);
}

TEST(Elevation, RestartAsksForRunasAndExitsOnlyOnSuccess) {
    const std::pair<std::int64_t, const char*> refusals[] = {
        {5, "提权未完成：已取消授权或权限被拒绝（代码 5）"},
        {2, "提权未完成：找不到程序文件（代码 2）"},
    };
    // Each refusal code becomes the launcher's execute answer. The error text must carry that
    // code, and no exit may be scheduled.
    for (const auto& [code, text] : refusals) {
        RecordingLauncher refused;
        refused.execute_answer = code;
        EXPECT_EQ(error_of([&] { return restart_as_admin(refused); }), text);
        EXPECT_TRUE(refused.exits.empty()) << code;
    }

    // A RecordingLauncher left at its default answer stands for a granted request: exactly one
    // runas execution and one exit after 400 ms.
    RecordingLauncher granted;
    EXPECT_EQ(restart_as_admin(granted), nullptr);
    ASSERT_EQ(granted.executed.size(), 1u);
    EXPECT_EQ(granted.executed[0], std::make_pair(std::string("runas"), exe_path()));
    EXPECT_EQ(granted.exits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(400)});
}

TEST(SystemLauncherDeathTest, ExitEndsTheProcessWithStatusZeroAfterTheDelay) {
    // The threadsafe style re-runs the test binary for the child, instead of forking from a
    // process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints "still running" and then sleeps 30 seconds. A status-0 exit whose stderr
    // contains that line shows that exit_process_after returned at once and ended the process
    // later, before the sleep finished.
    EXPECT_EXIT(
        {
            const DWORD start = GetTickCount();
            system_launcher().exit_process_after(std::chrono::milliseconds(400));
            std::fprintf(stderr, "still running\n");
            Sleep(30000);
            std::fprintf(stderr, "not ended after %lu ms\n", GetTickCount() - start);
        },
        ::testing::ExitedWithCode(0), "still running");
}

TEST(SystemLauncher, StartFailureAnswersTheSystemCode) {
    const auto started = system_launcher().start_process("C:\\windows\\pimbel-no-such-program.exe",
                                                         "pimbel-no-such-program.exe");
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

class AutostartTest : public ::testing::Test {
protected:
    // The value is removed both before and after each test, so every test starts without autostart
    // and leaves none behind.
    void SetUp() override {
        testing::require_wine();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, autostart_run_key, autostart_value_name);
    }
    void TearDown() override {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, autostart_run_key, autostart_value_name);
    }

    // Answers nullopt when either the Run key or the value is absent.
    static std::optional<core::RegistryValue> stored() {
        const auto key = platform::open_key(HKEY_CURRENT_USER, autostart_run_key);
        return key ? platform::query_value(key.get(), autostart_value_name) : std::nullopt;
    }
};

TEST_F(AutostartTest, OnOffOnLeavesOneQuotedValueWithItsNull) {
    EXPECT_EQ(get_autostart(), false);
    // Turning autostart on twice in a row must still leave one value, which the enumeration below
    // counts.
    EXPECT_EQ(set_autostart(false), nullptr); // nothing to delete is fine
    EXPECT_EQ(set_autostart(true), nullptr);
    EXPECT_EQ(get_autostart(), true);
    EXPECT_EQ(set_autostart(false), nullptr);
    EXPECT_EQ(get_autostart(), false);
    EXPECT_FALSE(stored().has_value());
    EXPECT_EQ(set_autostart(true), nullptr);
    EXPECT_EQ(set_autostart(true), nullptr);

    const auto value = stored();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = L"\"" + platform::executable_path().value() + L"\"";
    // The stored size includes the terminating null: a path of n characters is quoted to n + 2
    // characters, which makes (n + 3) * 2 bytes.
    ASSERT_EQ(value->data.size(), (expected.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(value->data.data()), expected.size() + 1),
              expected + L'\0');

    const auto key = platform::open_key(HKEY_CURRENT_USER, autostart_run_key);
    DWORD values = 0;
    RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    int ours = 0;
    for (DWORD i = 0; i < values; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        // Only names that fit the 256-character buffer are compared; a value named like ours must
        // appear exactly once.
        if (RegEnumValueW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            std::wstring(name) == autostart_value_name) {
            ++ours;
        }
    }
    EXPECT_EQ(ours, 1);
}

TEST_F(AutostartTest, OnlyTextValuesCount) {
    // A DWORD under the name does not count as enabled, while a REG_EXPAND_SZ with any text does.
    testing::set_dword(HKEY_CURRENT_USER, autostart_run_key, autostart_value_name, 1);
    EXPECT_EQ(get_autostart(), false);
    testing::set_string(HKEY_CURRENT_USER, autostart_run_key, autostart_value_name, L"anything",
                        REG_EXPAND_SZ);
    EXPECT_EQ(get_autostart(), true);
}

// Bit i of GetLogicalDrives stands for drive 'A' + i. The scan runs from Z down to D and answers
// the first letter not present, or 0 when D through Z are all taken.
char absent_drive_letter() {
    const DWORD present = GetLogicalDrives();
    for (int i = 25; i >= 3; --i) {
        if (!(present & (1u << i))) {
            return static_cast<char>('A' + i);
        }
    }
    return 0;
}

TEST(DiskInfo, RequestedOrSystemDrive) {
    testing::require_wine();
    wchar_t system_root[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"SystemRoot", system_root, MAX_PATH), 0u);
    // The expected system drive is the uppercased first letter of SystemRoot followed by a colon.
    const std::string system_drive{static_cast<char>(std::toupper(system_root[0])), ':'};

    // No request, an empty one, one of blanks, and "1:", which has no drive letter, must all fall
    // back to the system drive.
    for (const std::optional<std::string>& request :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("  "),
          std::optional<std::string>("1:")}) {
        const core::Json answer = disk_info(request);
        ASSERT_TRUE(answer.is_object()) << request.value_or("(null)");
        EXPECT_EQ(answer["drive"], system_drive);
        EXPECT_EQ(answer["system"], true);
        EXPECT_GT(answer["total"].get<std::uint64_t>(), 0u);
        // Used space must equal total minus free exactly, not approximately.
        EXPECT_EQ(answer["used"].get<std::uint64_t>(),
                  answer["total"].get<std::uint64_t>() - answer["free"].get<std::uint64_t>());
    }

    // Wine maps Z: to the Unix root; a lower-case full path names the drive.
    const core::Json z = disk_info(std::string("z:\\tmp\\some file.txt"));
    ASSERT_TRUE(z.is_object());
    EXPECT_EQ(z["drive"], "Z:");
    EXPECT_EQ(z["system"], false);

    const char absent = absent_drive_letter();
    ASSERT_NE(absent, 0);
    // A drive that does not exist answers JSON null rather than an error.
    EXPECT_EQ(disk_info(std::string{absent, ':'}), nullptr);
}

TEST(DiskInfo, SystemDriveFollowsSystemRoot) {
    testing::require_wine();
    wchar_t saved[MAX_PATH];
    GetEnvironmentVariableW(L"SystemRoot", saved, MAX_PATH);
    // SystemRoot is restored before any assertion runs, so a failing ASSERT cannot leave the
    // environment changed for later tests.
    SetEnvironmentVariableW(L"SystemRoot", L"z:\\windows");
    const core::Json answer = disk_info(std::nullopt);
    SetEnvironmentVariableW(L"SystemRoot", saved);
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["drive"], "Z:");
    EXPECT_EQ(answer["system"], true);
}

TEST(OpenUrl, OnlyWebLinksReachTheShell) {
    RecordingLauncher launcher;
    // The rejected list includes an uppercase scheme, a quote trying to add an argument, and an
    // empty string, so the check is case-sensitive and a prefix in the wrong case does not pass.
    for (const char* url : {"HTTPS://example.com", "ftp://example.com", "file:///C:/windows/notepad.exe",
                            "C:\\windows\\notepad.exe", "calc", "", "https://a\" --disable-sandbox"}) {
        EXPECT_EQ(error_of([&] { return open_url(url, launcher); }), "只支持 http/https 链接") << url;
    }
    EXPECT_TRUE(launcher.executed.empty());

    EXPECT_EQ(open_url("https://", launcher), nullptr);
    EXPECT_EQ(open_url("http://example.com/a?b=%20", launcher), nullptr);
    EXPECT_EQ(launcher.executed, (std::vector<std::pair<std::string, std::string>>{
                                     {"open", "https://"}, {"open", "http://example.com/a?b=%20"}}));

    // A launcher that answers code 31 must produce an error text carrying that code.
    launcher.execute_answer = 31;
    EXPECT_EQ(error_of([&] { return open_url("https://example.com", launcher); }), "无法打开链接（代码 31）");
}

const std::string explorer = "C:\\windows\\explorer.exe";

class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::require_wine();
        // The process id keeps concurrent test runs apart, and the space in the folder name
        // exercises the quoting checked below.
        root_ = fs::temp_directory_path() / ("explorer test " + std::to_string(GetCurrentProcessId()));
        fs::create_directories(root_);
        file_ = root_ / "a.txt";
        std::ofstream(file_) << "x";
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string file_text() const { return platform::from_wide(file_.wstring()); }

    fs::path root_, file_;
};

TEST_F(ExplorerTest, OpenChecksThePathAndStartsExplorerOnIt) {
    RecordingLauncher launcher;
    const std::string folder = platform::from_wide(root_.wstring());
    const std::string missing = folder + "\\没有";
    EXPECT_EQ(error_of([&] { return open_in_explorer("", launcher); }), "安装位置未知");
    EXPECT_EQ(error_of([&] { return open_in_explorer(missing, launcher); }), "路径不存在：" + missing);
    // A NUL would end the name early: the check must not pass on the shorter path.
    EXPECT_TRUE(error_of([&] {
                    // The embedded NUL would truncate the path at the system call; the expected
                    // error shows the existence check sees the whole string.
                    return open_in_explorer(folder + std::string(1, '\0') + "x", launcher);
                }).starts_with("路径不存在："));
    EXPECT_TRUE(launcher.started.empty());

    EXPECT_EQ(open_in_explorer(folder, launcher), nullptr);
    // Wine's own Explorer, by its full path below the Windows folder.
    EXPECT_EQ(launcher.applications, std::vector<std::string>{explorer});
    // The folder is passed as one quoted argument to Explorer's full path.
    EXPECT_EQ(launcher.started, std::vector<std::string>{explorer + " \"" + folder + "\""});

    // start_error makes the recording launcher fail to start, and the command's error must be the
    // system's text for that code.
    launcher.start_error = ERROR_ACCESS_DENIED;
    EXPECT_EQ(error_of([&] { return open_in_explorer(folder, launcher); }),
              platform::system_error_text(ERROR_ACCESS_DENIED));
}

TEST_F(ExplorerTest, RevealSelectsTheItem) {
    RecordingLauncher launcher;
    EXPECT_EQ(error_of([&] { return reveal_in_explorer("", launcher); }), "文件不存在");
    EXPECT_EQ(error_of([&] { return reveal_in_explorer(file_text() + ".gone", launcher); }), "文件不存在");
    EXPECT_TRUE(launcher.started.empty());

    EXPECT_EQ(reveal_in_explorer(file_text(), launcher), nullptr);
    EXPECT_EQ(launcher.applications, std::vector<std::string>{explorer});
    // "/select," sits inside the quotes, directly before the path.
    EXPECT_EQ(launcher.started, std::vector<std::string>{explorer + " \"/select," + file_text() + "\""});

    launcher.start_error = ERROR_FILE_NOT_FOUND;
    EXPECT_EQ(error_of([&] { return reveal_in_explorer(file_text(), launcher); }),
              platform::system_error_text(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace pimbel::system
