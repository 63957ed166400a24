// create_restore_point and check_update through the devhost, as the page calls them, with the fake
// PowerShell in place of Windows': the exact script each starts, the answers and every failure text.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/command_error.h"
#include "core/json.h"
#include "maintenance/commands.h"
#include "maintenance/powershell_script.h"
#include "support/devhost_client.h"
#include "support/fake_powershell.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Json;

// The text a direct call fails with.
std::string failure_of(const std::function<void()>& call) {
    // Returns "(answered)" when the call does not throw, so a test expecting an error text fails
    // with a readable value. Only CommandError is caught; any other exception reaches gtest.
    try {
        call();
        return "(answered)";
    } catch (const core::CommandError& e) {
        return e.what();
    }
}

// What the fake does and the text the command then answers.
struct ReplyCase {
    // What the fake is told to print, write to standard error and exit with.
    FakeReply reply;
    // The outcome() text the command is expected to produce for that reply.
    std::string text;
};

std::vector<std::string> powershell_arguments(const std::string& script) {
    // The four arguments the fake records after its own path. The whole script travels as the
    // single fourth one.
    return {"-NoProfile", "-NonInteractive", "-Command", script};
}

class MaintenanceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        // The folder is named by process id so test processes running at once never share it. It
        // is removed first in case an earlier run left it behind.
        root_ = fs::temp_directory_path() / ("maintenance-" + std::to_string(GetCurrentProcessId()));
        remove_test_tree(root_.wstring());
        // The devhost inherits the environment: its settings live here.
        SetEnvironmentVariableW(L"APPDATA", root_.wstring().c_str());
        // Started only after APPDATA is set, so the devhost inherits it and keeps its settings
        // under root_.
        devhost_.emplace();
    }
    void TearDown() override {
        // The devhost is ended before its settings folder is deleted.
        devhost_.reset();
        remove_test_tree(root_.wstring());
    }

    // The answer's result, or its error text prefixed with "error: ".
    std::string outcome(const Json& answer) {
        if (answer.value("ok", false)) {
            // A string result comes back bare and any other result as compact JSON, so update
            // answers compare as one line.
            return answer["result"].is_string() ? answer["result"].get<std::string>()
                                                : core::dump_compact(answer["result"]);
        }
        // On failure, the error text follows "error: ", or "(no answer)" when the answer has no
        // error field.
        return "error: " + answer.value("error", std::string("(no answer)"));
    }

    std::string restore(const Json& arguments) {
        return outcome(devhost_->call("create_restore_point", arguments));
    }

    void set_endpoint(const std::string& endpoint) {
        // Reads the current settings and changes only updateEndpoint, so the save keeps every
        // other setting. The ASSERT ends the test if the save is refused.
        Json settings = devhost_->call("get_settings")["result"];
        settings["updateEndpoint"] = endpoint;
        ASSERT_EQ(devhost_->call("save_settings", {{"settings", settings}})["ok"], true);
    }

    std::string check_update() { return outcome(devhost_->call("check_update")); }

    FakePowerShell fake_;
    fs::path root_;
    std::optional<DevhostClient> devhost_;
};

TEST_F(MaintenanceCommandsTest, RestorePointScriptAndAnswer) {
    struct Case {
        Json arguments;
        std::string description;
    };
    // A null description and a missing key both fall back to the same default text, while an empty
    // string stays empty.
    const std::vector<Case> cases = {
        {{{"description", "澄岚 强制卸载前"}}, "澄岚 强制卸载前"},
        {{{"description", nullptr}}, "澄岚 清理残留前"},
        {Json::object(), "澄岚 清理残留前"},
        {{{"description", ""}}, ""},
        // Every single quote reaches the script doubled and the answer as it was sent.
        {{{"description", "O'Neil’s ‘x‚ ‛y' \"z\" $(x)"}}, "O'Neil’s ‘x‚ ‛y' \"z\" $(x)"},
    };
    for (const Case& c : cases) {
        // Exit code 0 succeeds whatever the output and standard error hold.
        fake_.reply({"ignored output", "a warning", 0});
        EXPECT_EQ(restore(c.arguments), "已创建系统还原点：" + c.description) << c.arguments.dump();
        // Compared with the script the same function builds, so this checks the description
        // reaches it unchanged.
        EXPECT_EQ(fake_.arguments(), powershell_arguments(maintenance::restore_point_script(c.description)));
    }
    // The script from the last case, written out. Each ASCII or typographic single quote is
    // doubled inside the single-quoted literal; double quotes and $(x) pass as they are.
    EXPECT_EQ(fake_.arguments()[3],
              "[Console]::OutputEncoding=[Text.Encoding]::UTF8; $OutputEncoding=[Text.Encoding]::UTF8; "
              "Checkpoint-Computer -Description 'O''Neil’’s ‘‘x‚‚ ‛‛y'' \"z\" $(x)' "
              "-RestorePointType MODIFY_SETTINGS");
}

TEST_F(MaintenanceCommandsTest, RestorePointFailuresAreClassified) {
    // The hint expected when the error says system protection is off or the service is disabled.
    const std::string protection = "（系统保护未开启，可在「此电脑 → 属性 → 系统保护」中启用）";
    // The expectations show which line a restore error keeps: the last non-empty line of standard
    // error, leading spaces included. With no line, the fallback text is used. Invalid UTF-8 bytes
    // each become U+FFFD. The last case has 4 MiB on each stream and still finds "last line".
    const std::vector<ReplyCase> cases = {
        {{"", "Checkpoint-Computer : failed\r\n+ line 2\r\n    + CategoryInfo : x\r\n\r\n", 1},
         "error: 创建还原点失败：    + CategoryInfo : x"},
        {{"", "", 5}, "error: 创建还原点失败：未知错误"},
        {{"", "此计算机的系统保护已关闭。\r\n", 1},
         "error: 创建还原点失败：此计算机的系统保护已关闭。" + protection},
        {{"", "x\r\n+ FullyQualifiedErrorId : ServiceDisabled\r\n", -1},
         "error: 创建还原点失败：+ FullyQualifiedErrorId : ServiceDisabled" + protection},
        {{"",
          "A new system restore point cannot be created because one has already been created within "
          "the past 1440 minutes. The frequency is controlled by the registry.\r\n",
          1},
         "error: 创建还原点失败：A new system restore point cannot be created because one has already been "
         "created within the past 1440 minutes. The frequency is controlled by the registry."
         "（系统限制 24 小时内只能创建一次，可在注册表关闭该限制）"},
        // Bytes that are not UTF-8 end as replacement characters, not as a broken answer.
        {{"", "bad \xFF\xFE bytes", 1}, "error: 创建还原点失败：bad \uFFFD\uFFFD bytes"},
        {{std::string(4 << 20, 'o'), std::string(4 << 20, 'e') + "\r\nlast line\r\n", 1},
         "error: 创建还原点失败：last line"},
    };
    for (const ReplyCase& c : cases) {
        fake_.reply(c.reply);
        EXPECT_EQ(restore({{"description", "d"}}), c.text);
    }
}

TEST_F(MaintenanceCommandsTest, NoRestorePointWithoutElevationAndNoPowerShellStarted) {
    // An empty reply is enough, because the refused elevation check ends the call before
    // PowerShell could start.
    fake_.reply({});
    EXPECT_EQ(failure_of([] { maintenance::create_restore_point("d", [] { return false; }); }),
              "需要管理员权限才能创建还原点（可点击标题栏徽标提权重启）");
    // PowerShell runs inside the call: had it started, it would have recorded itself by now.
    EXPECT_FALSE(fake_.ran());
}

TEST_F(MaintenanceCommandsTest, TimeLimitsAnswerTheirTexts) {
    // The fourth field makes the fake sleep 4000 ms, past the 2 s limit. The expected text still
    // says 120 seconds whatever limit is passed.
    fake_.reply({"{\"version\":\"9\"}", "", 0, "4000"});
    EXPECT_EQ(failure_of([] {
                  maintenance::create_restore_point(
                      "d", [] { return true; }, 2s);
              }),
              "创建还原点超时（超过 120 秒），已跳过");
    fake_.reply({"{\"version\":\"9\"}", "", 0, "4000"});
    EXPECT_EQ(failure_of([] { maintenance::check_update_at("https://h.example/m.json", 2s); }),
              "检查更新超时（网络不可达或更新源无响应）");
}

TEST_F(MaintenanceCommandsTest, UpdateAnswers) {
    // The spaces around the address are trimmed: the script expected below uses the bare address.
    set_endpoint("  https://h.example/app/latest.json ");
    struct Case {
        std::string body;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {R"({"version":"2.1.0","url":"downloads/setup.exe","notes":"修复若干问题"})",
         R"({"current":"2.0.0","latest":"2.1.0","hasUpdate":true,"url":"https://h.example/app/downloads/setup.exe","notes":"修复若干问题"})"},
        {R"({"version":"2.0","url":"https://cdn.example/s.exe"})",
         R"({"current":"2.0.0","latest":"2.0","hasUpdate":false,"url":"https://cdn.example/s.exe","notes":""})"},
        {R"(["2.0.0-beta1","./setup.exe","n"])",
         R"({"current":"2.0.0","latest":"2.0.0-beta1","hasUpdate":true,"url":"https://h.example/app/setup.exe","notes":"n"})"},
        {"\xEF\xBB\xBF{\"version\":\"1.9.99\"}\r\n",
         R"({"current":"2.0.0","latest":"1.9.99","hasUpdate":false,"url":"","notes":""})"},
    };
    for (const Case& c : cases) {
        fake_.reply({c.body, "", 0});
        EXPECT_EQ(check_update(), c.answer) << c.body;
        EXPECT_EQ(fake_.arguments(),
                  powershell_arguments(maintenance::update_script("https://h.example/app/latest.json")));
    }
}

TEST_F(MaintenanceCommandsTest, UpdateFailures) {
    set_endpoint("https://h.example/app/latest.json");
    const std::vector<ReplyCase> cases = {
        {{"<html>not json</html>", "", 0},
         "error: 更新源返回的内容无法解析：parse error at line 1, column 1"},
        {{R"({"url":"x"})", "", 0}, "error: 更新源返回的内容无法解析：missing field `version`"},
        {{std::string(100000, '['), "", 0}, "error: 更新源返回的内容无法解析：nested deeper than 64 levels"},
        {{std::string(6 << 20, ' ') + "{\"version\":\"1\"} x", std::string(2 << 20, 'e'), 0},
         "error: 更新源返回的内容无法解析：parse error"},
        {{"", "Invoke-WebRequest : 远程服务器返回错误: (404) 未找到。\r\n所在位置 行:1 字符: 1\r\n", 1},
         "error: 检查更新失败：Invoke-WebRequest : 远程服务器返回错误: (404) 未找到。"},
        {{"", "Invoke-WebRequest : failed\r\n  The remote name could not be resolved: 'h.example'\r\n", 1},
         "error: 检查更新失败：The remote name could not be resolved: 'h.example'"},
        {{"", "  first line  \r\nsecond\r\n", 1}, "error: 检查更新失败：first line"},
        {{"", "", 1}, "error: 检查更新失败：未知错误"},
    };
    for (const ReplyCase& c : cases) {
        fake_.reply(c.reply);
        const std::string got = check_update();
        // Only the expected prefix is compared, since parse errors may carry more detail after it.
        EXPECT_EQ(got.substr(0, c.text.size()), c.text) << got;
    }
}

TEST_F(MaintenanceCommandsTest, EndpointRulesComeBeforePowerShell) {
    // Checked before PowerShell starts: an empty or blank address, an upper-case "HTTPS" scheme
    // and any scheme other than http or https all fail, and the fake never runs.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "error: 尚未配置更新源地址（可在「设置 → 数据与日志 → 更新源地址」中填写）"},
        {"  \t ", "error: 尚未配置更新源地址（可在「设置 → 数据与日志 → 更新源地址」中填写）"},
        {"HTTPS://h.example/latest.json", "error: 更新源地址必须是 http/https 链接"},
        {"ftp://h.example/latest.json", "error: 更新源地址必须是 http/https 链接"},
    };
    for (const auto& [endpoint, text] : cases) {
        set_endpoint(endpoint);
        fake_.reply({R"({"version":"9"})", "", 0});
        EXPECT_EQ(check_update(), text) << endpoint;
        EXPECT_FALSE(fake_.ran()) << endpoint;
    }
    // A quote in the address stays inside the script's literal.
    set_endpoint("https://h.example/it’s'.json");
    fake_.reply({R"({"version":"2.0.0"})", "", 0});
    EXPECT_EQ(check_update(),
              R"({"current":"2.0.0","latest":"2.0.0","hasUpdate":false,"url":"","notes":""})");
    EXPECT_NE(fake_.arguments().at(3).find("-Uri 'https://h.example/it’’s''.json' -TimeoutSec 15"),
              std::string::npos);
}

TEST_F(MaintenanceCommandsTest, NoPowerShellFoundIsAStartFailure) {
    set_endpoint("https://h.example/m.json");
    fake_.reply({});
    // Hidden for the two calls only and restored before any check. Both commands then fail to
    // start, and the restore text ends with OS error 2.
    fake_.hide();
    const std::string got = restore({{"description", "d"}});
    const std::string update = check_update();
    fake_.unhide();
    EXPECT_TRUE(got.starts_with("error: 无法启动 PowerShell：") && got.ends_with(" (os error 2)")) << got;
    EXPECT_TRUE(update.starts_with("error: 无法启动 PowerShell：")) << update;
    EXPECT_FALSE(fake_.ran());
}

} // namespace
} // namespace pimbel::testing
