/*
 * Tests of the diagnostics report builder check the exact text for a filled input, what an empty
 * input prints, the cap on listed installed programs, and the file name derived from a timestamp.
 * Inputs come from small factory helpers. lines_of splits the report so that tests can index
 * single lines or take a tail.
 */
#include "system/diagnostics_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::system {
namespace {

// Keeps only lines ended by '\n'. When the loop ends, start is the index after the last line feed.
// For "a\nb\n" that gives the lines a and b with start 4, equal to the size.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    // Uses EXPECT rather than ASSERT so the lines found so far are still returned and the calling
    // test goes on.
    EXPECT_EQ(start, text.size()) << "the last line must end with a line feed";
    return lines;
}

// Fills only name, publisher, version and installLocation; every other field keeps its default.
inventory::InstalledProgram program(std::string name, std::string publisher, std::string version,
                                    std::string location) {
    inventory::InstalledProgram p;
    p.name = std::move(name);
    p.publisher = std::move(publisher);
    p.version = std::move(version);
    p.installLocation = std::move(location);
    return p;
}

// Rows are named P0, P1 and so on, so each listed row starts with 'P'. ProgramListStopsAt500
// counts rows by that letter.
std::vector<inventory::InstalledProgram> programs(std::size_t count) {
    std::vector<inventory::InstalledProgram> list;
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back(program(std::string("P").append(std::to_string(i)), "Pub", "1", "C:\\P"));
    }
    return list;
}

// The expected text fixes the rendering rules. Settings print as indented JSON with backslashes
// doubled, and fields left unset keep their defaults. The heading's ignore count is the size of
// ignoreList. History prints as a JSON array. Each program prints as name | publisher | version |
// location, with every empty field shown as an em dash.
TEST(DiagnosticsReport, WholeTextForAFilledInput) {
    DiagnosticsInputs in;
    in.generated_at = "2025-03-07T09:05:02Z";
    in.elevated = true;
    in.config_folder = "C:\\Users\\u\\AppData\\Roaming\\PimbelUninstaller";
    in.settings.saveHistory = false;
    in.settings.ignoreList = {"C:\\Old"};
    // The positional fields follow the JSON keys below: name, publisher, installLocation,
    // uninstallString, iconSource, uninstalledAt, leftoverCleaned.
    in.history = {{"Gone", "Pub", "C:\\Gone", "u.exe", "", "2025-03-06T01:02:03Z", true}};
    in.programs = programs(1);
    // A name with empty publisher, version and location gives a row of em dashes after the name.
    in.programs.push_back(program("微信", "", "", ""));
    // A default-constructed program has an empty name, so its row begins with " |"; it still
    // counts toward the total of 3.
    in.programs.push_back({});

    EXPECT_EQ(build_diagnostics_report(in),
              "澄岚 PimbelClean 诊断信息\n"
              "===============================\n"
              "生成时间：2025-03-07T09:05:02Z\n"
              "程序版本：2.0.0\n"
              "系统：windows x86_64\n"
              "管理员权限：是\n"
              "配置目录：C:\\Users\\u\\AppData\\Roaming\\PimbelUninstaller\n"
              "\n"
              "设置（1 项忽略）：\n"
              "{\n"
              "  \"autoScanLeftover\": true,\n"
              "  \"createRestorePoint\": true,\n"
              "  \"saveHistory\": false,\n"
              "  \"updateEndpoint\": \"https://pimbelclean.example/latest.json\",\n"
              "  \"killBeforeUninstall\": true,\n"
              "  \"forceConfirm\": true,\n"
              "  \"ignoreList\": [\n"
              "    \"C:\\\\Old\"\n"
              "  ],\n"
              "  \"quietUninstall\": false,\n"
              "  \"quarantineBeforeClean\": true,\n"
              "  \"quarantineDays\": 7,\n"
              "  \"theme\": \"light\",\n"
              "  \"minimizeToTray\": false,\n"
              "  \"autoScan\": \"off\"\n"
              "}\n"
              "\n"
              "卸载历史：\n"
              "[\n"
              "  {\n"
              "    \"name\": \"Gone\",\n"
              "    \"publisher\": \"Pub\",\n"
              "    \"installLocation\": \"C:\\\\Gone\",\n"
              "    \"uninstallString\": \"u.exe\",\n"
              "    \"iconSource\": \"\",\n"
              "    \"uninstalledAt\": \"2025-03-06T01:02:03Z\",\n"
              "    \"leftoverCleaned\": true\n"
              "  }\n"
              "]\n"
              "\n"
              "已安装程序（共 3 个）：\n"
              "P0 | Pub | 1 | C:\\P\n"
              "微信 | — | — | —\n"
              " | — | — | —\n");
}

TEST(DiagnosticsReport, EmptyHistoryAndNoProgramsAndNotElevated) {
    DiagnosticsInputs in;
    in.generated_at = "2025-03-07T09:05:02Z";
    const std::vector<std::string> lines = lines_of(build_diagnostics_report(in));
    // Twelve lines at least keep the indexes 5 and 8 and the four-line tail slice in range.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[5], "管理员权限：否");
    EXPECT_EQ(lines[8], "设置（0 项忽略）：");
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    // An empty history prints a placeholder line. With no programs, the count heading is the last
    // line because no rows follow it.
    EXPECT_EQ(tail, (std::vector<std::string>{"卸载历史：", "（无）", "", "已安装程序（共 0 个）："}));
}

// At most 500 programs are listed. Beyond that a final line reports how many were left out: 1234 −
// 500 gives 734.
TEST(DiagnosticsReport, ProgramListStopsAt500) {
    struct Case {
        std::size_t count;
        std::size_t listed;
        const char* last_line;
    };
    const std::vector<Case> cases = {
        {500, 500, "P499 | Pub | 1 | C:\\P"},
        {501, 500, "……其余 1 个已省略"},
        {1234, 500, "……其余 734 个已省略"},
    };
    for (const Case& c : cases) {
        DiagnosticsInputs in;
        in.programs = programs(c.count);
        const std::vector<std::string> lines = lines_of(build_diagnostics_report(in));
        const std::string count_line =
            std::string("已安装程序（共 ").append(std::to_string(c.count)).append(" 个）：");
        const auto header = std::find(lines.begin(), lines.end(), count_line);
        ASSERT_NE(header, lines.end()) << c.count;
        const auto rows =
            std::count_if(header + 1, lines.end(), [](const std::string& l) { return l[0] == 'P'; });
        EXPECT_EQ(static_cast<std::size_t>(rows), c.listed) << c.count;
        EXPECT_EQ(lines.back(), c.last_line) << c.count;
        // The lines after the heading are the listed rows plus one omission line when the count
        // exceeds 500. For example, 501 programs give 500 rows and 1 extra line.
        EXPECT_EQ(lines.end() - header - 1, static_cast<long>(c.listed + (c.count > c.listed ? 1 : 0)));
    }
}

// The separators in the timestamp become hyphens and the trailing Z is dropped.
TEST(DiagnosticsReport, FileNameFromStamp) {
    EXPECT_EQ(diagnostics_file_name("2025-03-07T09:05:02Z"),
              "PimbelClean-diagnostics-2025-03-07-09-05-02.txt");
}

} // namespace
} // namespace pimbel::system
