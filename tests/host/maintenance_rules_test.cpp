/*
 * Tests the maintenance helpers behind the restore-point and update commands: PowerShell quoting
 * and exact script texts, version comparison, download address resolution, endpoint checks, and
 * the messages built for each way a PowerShell run can end. read_literal reparses quote_literal's
 * output, so the quoting test can show that the literal ends exactly where it should. ended and
 * exited build PowerShellRun values for the final test, and failure_text turns a thrown
 * CommandError into its message.
 */
#include "core/json.h"
#include "maintenance/powershell_script.h"
#include "maintenance/restore_point_rules.h"
#include "maintenance/update_rules.h"
#include "maintenance/version_compare.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/command_error.h"

namespace pimbel::maintenance {
namespace {

// PowerShell's reading of a single-quoted literal at the start of `script`: any of the five single
// quotes ends it unless another of them follows, and such a pair stands for one character. Answers
// the content and how many bytes the literal took, or none when it never ends.
struct Literal {
    std::string content;
    std::size_t length = 0;
};
std::optional<Literal> read_literal(std::string_view script) {
    // Returns the byte length of a quote at pos: 1 for the ASCII quote, 3 for each curly quote in
    // UTF-8, and 0 for anything else.
    const auto quote_at = [&](std::size_t pos) -> std::size_t {
        for (const std::string_view q : {"'", "\u2018", "\u2019", "\u201A", "\u201B"}) {
            if (script.substr(pos).starts_with(q)) {
                return q.size();
            }
        }
        return 0;
    };
    // The opening quote's length doubles as the position where the content starts.
    std::size_t pos = quote_at(0);
    if (pos == 0) {
        return std::nullopt;
    }
    Literal literal;
    while (pos < script.size()) {
        // A quote followed by any other quote stands for the first one alone: both are skipped and
        // the first is kept, so ’‘ gives ’.
        if (const std::size_t first = quote_at(pos)) {
            const std::size_t second = quote_at(pos + first);
            if (second == 0) {
                // length counts through the closing quote.
                literal.length = pos + first;
                return literal;
            }
            literal.content.append(script.substr(pos, first));
            pos += first + second;
        } else {
            literal.content.push_back(script[pos++]);
        }
    }
    return std::nullopt;
}

TEST(PowerShellQuoting, EverySingleQuoteStaysInsideOneLiteral) {
    const std::vector<std::string> texts = {
        "",
        "澄岚 清理残留前",
        "it's",
        "'",
        "''",
        "a\u2018b",
        "a\u2019b",
        "a\u201Ab",
        "a\u201Bb",
        "\u2019; Remove-Item C:\\ -Recurse; \u2018",
        "'\u2018\u2019\u201A\u201B'",
        "end'",
        "\"double\" `tick` $(Get-Date) \u201Cleft\u201D",
        "line\nbreak",
    };
    for (const std::string& text : texts) {
        const std::string quoted = quote_literal(text);
        // The trailing -Next must fall outside the literal, so its length has to equal the quoted
        // text's size exactly.
        const auto literal = read_literal(quoted + " -Next");
        ASSERT_TRUE(literal) << text;
        EXPECT_EQ(literal->length, quoted.size()) << text;
        EXPECT_EQ(literal->content, text) << text;
    }
    // Each quote is doubled with itself, and the result is wrapped in plain quotes.
    EXPECT_EQ(quote_literal("a'b\u2019c"), "'a''b\u2019\u2019c'");
}

TEST(PowerShellScripts, ExactTexts) {
    // Both scripts first set UTF-8 output; the description and URL go in as quoted literals, so
    // the apostrophe is doubled.
    EXPECT_EQ(restore_point_script("O'Neil"),
              "[Console]::OutputEncoding=[Text.Encoding]::UTF8; $OutputEncoding=[Text.Encoding]::UTF8; "
              "Checkpoint-Computer -Description 'O''Neil' -RestorePointType MODIFY_SETTINGS");
    EXPECT_EQ(update_script("https://h.example/a'b.json"),
              "[Console]::OutputEncoding=[Text.Encoding]::UTF8; $OutputEncoding=[Text.Encoding]::UTF8; "
              "$ErrorActionPreference='Stop'; "
              "[Net.ServicePointManager]::SecurityProtocol=[Net.SecurityProtocolType]::Tls12; "
              "$r=Invoke-WebRequest -Uri 'https://h.example/a''b.json' -TimeoutSec 15 -UseBasicParsing; "
              "$bytes=$r.RawContentStream.ToArray(); [Text.Encoding]::UTF8.GetString($bytes)");
}

TEST(VersionCompare, DigitRunsFromTheLeft) {
    struct Case {
        const char* latest;
        const char* current;
        bool newer;
    };
    // Only ASCII digit runs count, and ties are not newer. 2.0.0-beta1 gives [2, 0, 0, 1], which
    // beats 2.0.0. Text without digits gives an empty list that is never newer than anything. A
    // run above 18446744073709551615 counts as 0.
    const std::vector<Case> cases = {
        {"2.0", "2.0.0", false},
        {"v2.0.1", "2.0.0", true},
        {"2.0.0-beta1", "2.0.0", true},
        {"1.9.99", "2.0.0", false},
        {"2.0.0", "2.0.0", false},
        {"10.0", "9.99", true},
        {"2.0.0.0.0.1", "2.0.0", true},
        {"", "2.0.0", false},
        {"beta", "2.0.0", false},
        {"beta", "", false},
        {"3", "", true},
        {"v2..1", "2.1", false},    // separators of any length: [2, 1]
        {"０３.0", "2.0.0", false}, // full-width digits are not ASCII and only separate
        {"0000000000000000000000003", "2.0.0", true},
        {"18446744073709551615", "2.0.0", true},       // the largest run that fits
        {"18446744073709551616", "2.0.0", false},      // one more counts as 0
        {"99999999999999999999999.9", "0.8", true},    // [0, 9] against [0, 8]
        {"2.99999999999999999999999", "2.0.1", false}, // [2, 0] against [2, 0, 1]
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_newer_version(c.latest, c.current), c.newer) << c.latest << " vs " << c.current;
    }
    // Any non-digit separates runs, and leading zeros drop, so b003 reads as 3.
    EXPECT_EQ(version_numbers("r12-b003.x7"), (std::vector<std::uint64_t>{12, 3, 7}));
    EXPECT_EQ(version_numbers(std::string(100000, '9') + ".5"), (std::vector<std::uint64_t>{0, 5}));
}

TEST(DownloadAddress, RelativeToTheEndpointFolder) {
    struct Case {
        const char* endpoint;
        const char* url;
        const char* resolved;
    };
    // A relative url joins the endpoint's folder, minus its last segment. One leading "/" or "./"
    // is dropped, along with any slashes after it, while "../" and a second "./" stay. A blank url
    // resolves to empty, and an endpoint without a scheme is simply joined with a slash.
    const std::vector<Case> cases = {
        {"https://h.example/app/latest.json", "downloads/setup.exe",
         "https://h.example/app/downloads/setup.exe"},
        {"https://h.example/app/latest.json", "./setup.exe", "https://h.example/app/setup.exe"},
        {"https://h.example/app/latest.json", "/setup.exe", "https://h.example/app/setup.exe"},
        {"https://h.example/app/latest.json", ".///setup.exe", "https://h.example/app/setup.exe"},
        {"https://h.example/app/latest.json", "././x", "https://h.example/app/./x"},
        {"https://h.example/app/latest.json", "../x.exe", "https://h.example/app/../x.exe"},
        {"https://h.example/app/latest.json", "  \t", ""},
        {"https://h.example/app/latest.json", " https://cdn.example/x.exe ", "https://cdn.example/x.exe"},
        {"https://h.example/app/latest.json", "http://cdn.example/x.exe", "http://cdn.example/x.exe"},
        // Only lower-case schemes are absolute, as for the endpoint itself.
        {"https://h.example/app/latest.json", "HTTPS://cdn.example/x",
         "https://h.example/app/HTTPS://cdn.example/x"},
        {"http://h.example/app/", "x.exe", "http://h.example/app/x.exe"},
        {"http://h.example/app//", "x.exe", "http://h.example/app/x.exe"},
        {" http://h.example/a/b.json ", "x.exe", "http://h.example/a/x.exe"},
        // An endpoint without a path is its own folder.
        {"https://h.example", "setup.exe", "https://h.example/setup.exe"},
        {"https://h.example/", "setup.exe", "https://h.example/setup.exe"},
        {"latest.json", "setup.exe", "latest.json/setup.exe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_download_url(c.endpoint, c.url), c.resolved) << c.endpoint << " + " << c.url;
    }
}

// Returns the CommandError message, or the marker text when the call returns normally; any other
// exception escapes to the test.
std::string failure_text(const auto& call) {
    try {
        call();
    } catch (const core::CommandError& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(UpdateEndpoint, TrimmedLowerCaseHttpOrHttps) {
    // Surrounding blanks are trimmed and the scheme must be lower-case http or https. Empty or
    // blank input, including U+3000, gets the not-configured message rather than the scheme one.
    EXPECT_EQ(checked_endpoint("  https://h.example/x.json \n"), "https://h.example/x.json");
    EXPECT_EQ(checked_endpoint("http://h"), "http://h");
    for (const char* endpoint : {"", " \u3000 "}) {
        EXPECT_EQ(failure_text([&] { checked_endpoint(endpoint); }),
                  "尚未配置更新源地址（可在「设置 → 数据与日志 → 更新源地址」中填写）");
    }
    for (const char* endpoint :
         {"HTTPS://h.example/x.json", "Http://h", "ftp://h/x", "h.example/x", "file:///c:/x"}) {
        EXPECT_EQ(failure_text([&] { checked_endpoint(endpoint); }), "更新源地址必须是 http/https 链接")
            << endpoint;
    }
}

TEST(RestorePointFailure, LastNonEmptyLineAndHint) {
    const std::string protection = "（系统保护未开启，可在「此电脑 → 属性 → 系统保护」中启用）";
    const std::string frequency = "（系统限制 24 小时内只能创建一次，可在注册表关闭该限制）";
    struct Case {
        std::string err;
        std::string text;
    };
    // Takes the last line that is not blank, keeping its indentation. A hint is added when that
    // line mentions the feature being disabled, in any case, or the frequency limit. When both
    // words appear, the protection hint wins.
    const std::vector<Case> cases = {
        {"", "创建还原点失败：未知错误"},
        {" \r\n\t\n", "创建还原点失败：未知错误"},
        {"first\r\nsecond\r\n\r\n", "创建还原点失败：second"},
        // The line keeps its indentation; only the carriage return goes.
        {"first\n  \r\n   second line\r\n", "创建还原点失败：   second line"},
        {"a\nb\n \t\r\nc\r", "创建还原点失败：c"},
        {"Checkpoint-Computer : 系统保护已关闭",
         "创建还原点失败：Checkpoint-Computer : 系统保护已关闭" + protection},
        {"x\n+ FullyQualifiedErrorId : ServiceDisabled",
         "创建还原点失败：+ FullyQualifiedErrorId : ServiceDisabled" + protection},
        {"The restore point FREQUENCY limit",
         "创建还原点失败：The restore point FREQUENCY limit" + frequency},
        {"disabled; frequency", "创建还原点失败：disabled; frequency" + protection},
        // Only the reason line picks the hint.
        {"frequency\nsomething else", "创建还原点失败：something else"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(restore_point_failure(c.err), c.text) << c.err;
    }
}

TEST(UpdateFailure, FirstLineNamingTheCause) {
    struct Case {
        std::string err;
        std::string reason;
    };
    // Picks the first line naming a known cause, trimmed, and otherwise the first non-blank line.
    // Cause words match only in the case given, so SSL in upper case or "ssl failed" falls back to
    // x.
    const std::vector<Case> cases = {
        {"", "未知错误"},
        {"\n \r\n", "未知错误"},
        {"  first  \r\nsecond\r\n", "first"},
        {"Invoke-WebRequest : error\r\n  The remote server returned an error: (404) Not Found.  \r\n",
         "The remote server returned an error: (404) Not Found."},
        {"x\nUnable to connect to the remote server\n404", "Unable to connect to the remote server"},
        {"x\n无法连接到远程服务器", "无法连接到远程服务器"},
        {"x\n未能解析此远程名称: 名称解析失败", "未能解析此远程名称: 名称解析失败"},
        {"x\nNo such host (name resolution)", "No such host (name resolution)"},
        {"x\nThe remote name could not be resolved: 'h'", "The remote name could not be resolved: 'h'"},
        {"x\nCould not create SSL/TLS secure channel.", "Could not create SSL/TLS secure channel."},
        {"x\nssl failed\nUNABLE TO CONNECT", "x"}, // the words match in the case written
    };
    for (const Case& c : cases) {
        EXPECT_EQ(update_failure_reason(c.err), c.reason) << c.err;
    }
}

// Sets only ending and error; every other field keeps PowerShellRun's defaults.
PowerShellRun ended(PowerShellRun::Ending ending, std::string error = {}) {
    PowerShellRun run;
    run.ending = ending;
    run.error = std::move(error);
    return run;
}

// Sets the exit code and both output streams for a run that finished.
PowerShellRun exited(std::uint32_t code, std::string out, std::string err = {}) {
    PowerShellRun run;
    run.exit_code = code;
    run.out = std::move(out);
    run.err = std::move(err);
    return run;
}

TEST(MaintenanceAnswers, EveryEndingOfBothCommands) {
    using Ending = PowerShellRun::Ending;
    const auto restore = [](const PowerShellRun& run) {
        return failure_text([&] { restore_point_answer("d", run); });
    };
    const auto update = [](const PowerShellRun& run) {
        return failure_text([&] { update_answer("https://h.example/a/m.json", run); });
    };
    // A start failure has the same prefix for both commands, while a wait failure takes each
    // command's own failure prefix. A nonzero exit reports stderr, ignoring stdout. An exit of 0
    // for update parses stdout as the manifest.
    EXPECT_EQ(restore(ended(Ending::start_failed, "找不到文件。 (os error 2)")),
              "无法启动 PowerShell：找不到文件。 (os error 2)");
    EXPECT_EQ(update(ended(Ending::start_failed, "x (os error 2)")), "无法启动 PowerShell：x (os error 2)");
    EXPECT_EQ(restore(ended(Ending::wait_failed, "w (os error 6)")), "创建还原点失败：w (os error 6)");
    EXPECT_EQ(update(ended(Ending::wait_failed, "w (os error 6)")), "检查更新失败：w (os error 6)");
    EXPECT_EQ(restore(ended(Ending::timed_out)), "创建还原点超时（超过 120 秒），已跳过");
    EXPECT_EQ(update(ended(Ending::timed_out)), "检查更新超时（网络不可达或更新源无响应）");
    EXPECT_EQ(restore(exited(1, "ignored", "a\nb")), "创建还原点失败：b");
    EXPECT_EQ(update(exited(1, "{\"version\":\"9\"}", "a\n(404)")), "检查更新失败：(404)");
    EXPECT_EQ(update(exited(0, "<html>")).rfind("更新源返回的内容无法解析：parse error", 0), 0u);
    EXPECT_EQ(update(exited(0, "{}")), "更新源返回的内容无法解析：missing field `version`");

    // Success: the description exactly as received, whatever PowerShell printed.
    EXPECT_EQ(restore_point_answer("O'Neil’s", exited(0, "noise", "warning")), "已创建系统还原点：O'Neil’s");
    EXPECT_EQ(restore_point_answer("", exited(0, "")), "已创建系统还原点：");
    // The BOM and line end around the JSON are dropped before parsing. ./s.exe resolves against
    // the endpoint's folder, and hasUpdate is true because 2.0.1 is newer than current.
    EXPECT_EQ(
        core::dump_compact(update_answer(
            "https://h.example/a/m.json",
            exited(0, "\xEF\xBB\xBF {\"notes\":\"修复\",\"version\":\"2.0.1\",\"url\":\"./s.exe\"}\r\n"))),
        R"({"current":"2.0.0","latest":"2.0.1","hasUpdate":true,"url":"https://h.example/a/s.exe","notes":"修复"})");
    // 2.0 against 2.0.0 is not newer, and a one-item array leaves url and notes empty.
    EXPECT_EQ(core::dump_compact(update_answer("https://h.example/m.json", exited(0, R"(["2.0"])"))),
              R"({"current":"2.0.0","latest":"2.0","hasUpdate":false,"url":"","notes":""})");
}

} // namespace
} // namespace pimbel::maintenance
