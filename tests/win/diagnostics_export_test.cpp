// The diagnostics export end to end: seeded settings, history and Uninstall entries in, one report
// file in the temporary folder out.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/command_error.h"
#include "core/utc_time.h"
#include "platform/wide.h"
#include "store/commands.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "system/commands.h"
#include "system/diagnostics_report.h"

namespace pimbel::system {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// Uninstall subkey under HKEY_CURRENT_USER that SetUp seeds with three values and TearDown deletes
// with its whole tree, so the report lists one known program.
const std::wstring uninstall_key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PimbelDiagTest";

class DiagnosticsExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::require_wine();
        // The process id keeps concurrent runs apart; remove_all first clears what an earlier run
        // with the same id left behind.
        root_ = fs::temp_directory_path() / ("diagnostics-test-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "temp");
        // Read before set_temp changes TMP and TEMP, so TearDown can point them back at the real
        // folder.
        saved_tmp_ = fs::temp_directory_path().wstring();
        // APPDATA is redirected so the saved settings and the configuration folder the report
        // names land inside the sandbox.
        SetEnvironmentVariableW(L"APPDATA", (root_ / "appdata").wstring().c_str());
        set_temp(root_ / "temp");
        testing::set_string(HKEY_CURRENT_USER, uninstall_key, L"DisplayName", L"诊断测试程序");
        testing::set_string(HKEY_CURRENT_USER, uninstall_key, L"Publisher", L"Pimbel Test");
        testing::set_string(HKEY_CURRENT_USER, uninstall_key, L"UninstallString", L"u.exe");
    }
    void TearDown() override {
        testing::delete_key_tree(HKEY_CURRENT_USER, uninstall_key);
        set_temp(saved_tmp_);
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(root_, ignored);
    }
    // Both variables are set because the temporary folder lookup tries TMP before TEMP; a stale
    // value in either could send the report elsewhere.
    static void set_temp(const fs::path& folder) {
        SetEnvironmentVariableW(L"TMP", folder.wstring().c_str());
        SetEnvironmentVariableW(L"TEMP", folder.wstring().c_str());
    }

    fs::path root_, saved_tmp_;
};

TEST_F(DiagnosticsExportTest, WritesTheReportItNames) {
    store::Settings settings;
    settings.ignoreList = {"C:\\Ignored"};
    // save_settings answers null on success, which the export then reads back into its settings
    // section.
    ASSERT_EQ(store::save_settings(settings), nullptr);

    // The file name stamp has one-second resolution, so every second from before to after is
    // tried; with before 100 and after 101, two names are accepted.
    const std::int64_t before = core::utc_seconds_now();
    const core::Json answer = export_diagnostics();
    const std::int64_t after = core::utc_seconds_now();
    ASSERT_TRUE(answer.is_string());
    const std::string path = answer.get<std::string>();

    // Named after the moment of writing, in the temporary folder.
    const std::string folder = platform::from_wide((root_ / "temp").wstring());
    bool named_in_window = false;
    for (std::int64_t t = before; t <= after; ++t) {
        named_in_window |= path == folder + "\\" + diagnostics_file_name(core::format_utc_stamp(t));
    }
    EXPECT_TRUE(named_in_window) << path;
    // Exactly one entry in the temporary folder: the export wrote the report and nothing else
    // there.
    ASSERT_EQ(std::distance(fs::directory_iterator(root_ / "temp"), fs::directory_iterator{}), 1);

    const std::string report = read_file(platform::to_wide(path));
    EXPECT_TRUE(report.starts_with("澄岚 PimbelClean 诊断信息\n===============================\n生成时间："));
    const std::string config = platform::from_wide((root_ / "appdata" / "PimbelUninstaller").wstring());
    // The admin line, the configuration folder, the settings block with its count of one ignored
    // entry, the empty history and the start of the program count must appear consecutively in
    // this order.
    EXPECT_NE(report.find("\n管理员权限：是\n配置目录：" + config + "\n\n设置（1 项忽略）：\n" +
                          store::serialize_settings(settings) + "\n\n卸载历史：\n（无）\n\n已安装程序（共 "),
              std::string::npos)
        << report;
    // The seeded entry is one line of name and publisher followed by two dash fields for the
    // values that were not seeded.
    EXPECT_NE(report.find("\n诊断测试程序 | Pimbel Test | — | —\n"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("\n"));
}

TEST_F(DiagnosticsExportTest, UnwritableFolderFailsWithTheWriteText) {
    // Points both variables at a folder that does not exist, so writing the report must fail.
    set_temp(root_ / "no such folder");
    try {
        export_diagnostics();
        FAIL() << "the export succeeded";
    } catch (const core::CommandError& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with("写入诊断文件失败：")) << text;
        // The message must end with the operating system's error number in parentheses, whatever
        // that number is.
        EXPECT_TRUE(std::regex_search(text, std::regex(R"( \(os error \d+\)$)"))) << text;
    }
}

} // namespace
} // namespace pimbel::system
