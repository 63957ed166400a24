/*
 * Checks the settings reader and writer and where the configuration folder sits. parse_settings
 * starts from default Settings and overwrites only the keys present. It ignores unknown keys and
 * returns nothing on any type, range, enumeration or syntax error. serialize_settings writes every
 * known key in a fixed order with two-space indentation, so unknown keys read earlier are lost on
 * the next write. config_folder_path joins a fixed folder name onto a base folder.
 */
#include "store/config_path.h"
#include "store/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::store {
namespace {

// Returns defaults changed by one captureless lambda, which converts to the function pointer, so
// each case names only the fields expected to differ.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

// Settings' first seven members follow the file's key order, which the every-key case fills
// positionally. quarantineDays must be a whole number: 0, 366, 1.5 and "7" are refused while 7 and
// 30 pass. autoScan and theme must match one of their lower-case words exactly. Booleans must be
// JSON true or false. The text must be one valid UTF-8 object with no duplicate keys and nothing
// after it.
TEST(SettingsReading, TableOfFiles) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<Settings> expected; // nothing: the reader rejects the text
    };
    const Settings defaults;
    const std::vector<Case> cases = {
        {"empty object", "{}", defaults},
        {"single key", "{\"saveHistory\": false}", with([](Settings& s) { s.saveHistory = false; })},
        {"every key",
         R"({"autoScanLeftover":false,"createRestorePoint":false,"saveHistory":false,"updateEndpoint":"",)"
         R"("killBeforeUninstall":false,"forceConfirm":false,"ignoreList":["C:\\A","澄岚"]})",
         Settings{false, false, false, "", false, false, {"C:\\A", "澄岚"}}},
        {"the quiet switch", "{\"quietUninstall\": true}",
         with([](Settings& s) { s.quietUninstall = true; })},
        {"string for the quiet switch", "{\"quietUninstall\": \"yes\"}", std::nullopt},
        {"quarantine off, 30 days", "{\"quarantineBeforeClean\": false, \"quarantineDays\": 30}",
         with([](Settings& s) {
             s.quarantineBeforeClean = false;
             s.quarantineDays = 30;
         })},
        {"no days", "{\"quarantineDays\": 0}", std::nullopt},
        {"tray and a monthly scan", "{\"minimizeToTray\": true, \"autoScan\": \"monthly\"}",
         with([](Settings& s) {
             s.minimizeToTray = true;
             s.autoScan = "monthly";
         })},
        {"weekly scan", "{\"autoScan\": \"weekly\"}", with([](Settings& s) { s.autoScan = "weekly"; })},
        {"unknown scan period", "{\"autoScan\": \"daily\"}", std::nullopt},
        {"scan period in capitals", "{\"autoScan\": \"Weekly\"}", std::nullopt},
        {"text for the tray switch", "{\"minimizeToTray\": \"true\"}", std::nullopt},
        {"more than a year", "{\"quarantineDays\": 366}", std::nullopt},
        {"fraction of a day", "{\"quarantineDays\": 1.5}", std::nullopt},
        {"text for days", "{\"quarantineDays\": \"7\"}", std::nullopt},
        {"unknown key ignored", "{\"accent\": \"red\", \"forceConfirm\": false}",
         with([](Settings& s) { s.forceConfirm = false; })},
        {"dark theme", "{\"theme\": \"dark\"}", with([](Settings& s) { s.theme = "dark"; })},
        {"theme following the system", "{\"theme\": \"system\"}",
         with([](Settings& s) { s.theme = "system"; })},
        {"unknown theme", "{\"theme\": \"Dark\"}", std::nullopt},
        {"boolean for theme", "{\"theme\": true}", std::nullopt},
        {"white space around", "\n  {\"ignoreList\": []}\r\n\t ", defaults},
        {"string for boolean", "{\"saveHistory\": \"false\"}", std::nullopt},
        {"null for boolean", "{\"saveHistory\": null}", std::nullopt},
        {"number for string", "{\"updateEndpoint\": 1}", std::nullopt},
        {"non-string in list", "{\"ignoreList\": [\"a\", 2]}", std::nullopt},
        {"null list", "{\"ignoreList\": null}", std::nullopt},
        {"trailing text", "{\"saveHistory\": false} x", std::nullopt},
        {"duplicate key", "{\"saveHistory\": false, \"saveHistory\": false}", std::nullopt},
        {"array", "[]", std::nullopt},
        {"truncated", "{\"saveHistory\": fal", std::nullopt},
        {"not UTF-8", "{\"updateEndpoint\": \"\xFF\"}", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_settings(c.text), c.expected) << c.name;
    }
}

// One key per line in a fixed order, the empty ignore list written inline as [], and no newline
// after the closing brace.
TEST(SettingsWriting, DefaultsFileIsExactlyThirteenLines) {
    EXPECT_EQ(serialize_settings(Settings{}),
              "{\n"
              "  \"autoScanLeftover\": true,\n"
              "  \"createRestorePoint\": true,\n"
              "  \"saveHistory\": true,\n"
              "  \"updateEndpoint\": \"https://pimbelclean.example/latest.json\",\n"
              "  \"killBeforeUninstall\": true,\n"
              "  \"forceConfirm\": true,\n"
              "  \"ignoreList\": [],\n"
              "  \"quietUninstall\": false,\n"
              "  \"quarantineBeforeClean\": true,\n"
              "  \"quarantineDays\": 7,\n"
              "  \"theme\": \"light\",\n"
              "  \"minimizeToTray\": false,\n"
              "  \"autoScan\": \"off\"\n"
              "}");
}

// A non-empty ignore list opens its bracket on the key's line and puts each path on its own line
// indented four spaces, with backslashes doubled and inner quotes escaped. Reading the text back
// gives equal settings.
TEST(SettingsWriting, IgnoreListOnePathPerLineAndRoundTrips) {
    Settings s;
    s.saveHistory = false;
    s.updateEndpoint = "";
    s.ignoreList = {"C:\\Program Files\\Old", "D:\\数据 \"x\""};
    s.quietUninstall = true;
    s.theme = "system";
    const std::string text = serialize_settings(s);
    EXPECT_EQ(text, "{\n"
                    "  \"autoScanLeftover\": true,\n"
                    "  \"createRestorePoint\": true,\n"
                    "  \"saveHistory\": false,\n"
                    "  \"updateEndpoint\": \"\",\n"
                    "  \"killBeforeUninstall\": true,\n"
                    "  \"forceConfirm\": true,\n"
                    "  \"ignoreList\": [\n"
                    "    \"C:\\\\Program Files\\\\Old\",\n"
                    "    \"D:\\\\数据 \\\"x\\\"\"\n"
                    "  ],\n"
                    "  \"quietUninstall\": true,\n"
                    "  \"quarantineBeforeClean\": true,\n"
                    "  \"quarantineDays\": 7,\n"
                    "  \"theme\": \"system\",\n"
                    "  \"minimizeToTray\": false,\n"
                    "  \"autoScan\": \"off\"\n"
                    "}");
    EXPECT_EQ(parse_settings(text), s);
}

// Unknown keys are not kept, so they vanish on the next write, and an absent ignoreList is written
// as an empty one.
TEST(SettingsWriting, UnknownKeyIsDroppedAndMissingListWrittenEmpty) {
    const auto read = parse_settings("{\"extra\": 1, \"forceConfirm\": false}");
    ASSERT_TRUE(read.has_value());
    const std::string text = serialize_settings(*read);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_NE(text.find("\"ignoreList\": []"), std::string::npos);
    EXPECT_NE(text.find("\"forceConfirm\": false"), std::string::npos);
}

TEST(ConfigFolder, FollowsAppData) {
    EXPECT_EQ(config_folder_path(std::string("C:\\Users\\u\\AppData\\Roaming")),
              "C:\\Users\\u\\AppData\\Roaming\\PimbelUninstaller");
    EXPECT_EQ(config_folder_path(std::string("D:\\")), "D:\\PimbelUninstaller");
    EXPECT_EQ(config_folder_path(std::nullopt), "PimbelUninstaller");
    EXPECT_EQ(config_folder_path(std::string()), "PimbelUninstaller");
}

} // namespace
} // namespace pimbel::store
