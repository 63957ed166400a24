/*
 * Checks the rules behind the startup-items list. Approved records are twelve bytes: a state byte,
 * three zero bytes and an eight-byte stamp written lowest byte first. run_item_id and
 * folder_item_id make ids of the form run|hive|name and folder|path. parse_startup_id reads them
 * back, and its result feeds approved_target and run_key_source. Other cases cover source labels,
 * shortcut names, publisher and impact attribution, failure texts, the item's JSON key order and
 * the hints bridge::startup_hints takes from the program inventory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/app_state.h"
#include "bridge/startup_hints.h"
#include "core/json_array.h"
#include "startup/approved_record.h"
#include "startup/attribution.h"
#include "startup/startup_item.h"
#include "startup/startup_rules.h"

namespace pimbel::startup {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t epoch = 116444736000000000ULL; // 1970-01-01 as a FILETIME

// Builds the expected bytes: the state, three zeros, then the stamp's eight bytes lowest first,
// twelve in all. record_of(0x02, 0) is 0x02 followed by eleven zeros.
Bytes record_of(std::uint8_t state, std::uint64_t stamp) {
    Bytes b{state, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        b.push_back(static_cast<std::uint8_t>(stamp >> (8 * i)));
    }
    return b;
}

// Both enabled cases carry 0x02 and a zero stamp, whatever the clock says. A disabled record
// carries 0x03 and the clock cut down to a whole second of 10,000,000 ticks. So 12,345,678,901
// ticks past 1970 keeps 12,340,000,000, and 9,999,999 ticks falls back to the 1970 stamp.
TEST(ApprovedRecord, TwelveBytesWithTheStateAndAWholeSecondStamp) {
    struct Case {
        bool enabled;
        std::uint64_t now;
        Bytes record;
    };
    const std::vector<Case> cases = {
        {true, epoch + 12'345'678'901ULL, record_of(0x02, 0)},
        {false, epoch + 12'345'678'901ULL, record_of(0x03, epoch + 12'340'000'000ULL)},
        {false, epoch + 10'000'000ULL, record_of(0x03, epoch + 10'000'000ULL)},
        {false, epoch + 9'999'999ULL, record_of(0x03, epoch)},
        // A clock before 1970 writes 1970.
        {false, 1000, record_of(0x03, epoch)},
        {false, 0, record_of(0x03, epoch)},
        {true, 0, record_of(0x02, 0)},
    };
    for (const auto& c : cases) {
        const ApprovedRecord record = make_approved_record(c.enabled, c.now);
        EXPECT_EQ(Bytes(record.begin(), record.end()), c.record) << c.enabled << " " << c.now;
    }
    // The 1970 stamp as Explorer stores it.
    EXPECT_EQ(record_of(0x03, epoch), (Bytes{3, 0, 0, 0, 0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01}));
}

// Only bit 0 of the first byte counts. 0x02 and 0x06 read as enabled, while 0x01, 0x03 and 0xFF
// read as disabled. A 0x01 in the second byte is ignored, and an empty record reads as enabled.
TEST(ApprovedRecord, LowestBitOfTheFirstByteDisables) {
    const std::vector<std::pair<Bytes, bool>> cases = {
        {{}, false},           {{0x02}, false},
        {{0x06, 0, 0}, false}, {{0x03}, true},
        {{0x01}, true},        {record_of(0x03, epoch), true},
        {{0x00, 0x01}, false}, {record_of(0x02, 5), false},
        {{0xFF}, true},
    };
    for (const auto& [record, disabled] : cases) {
        EXPECT_EQ(approved_disabled(record), disabled) << record.size();
    }
}

// The kind prefix must open the text and is matched with its case. A run id splits at its first
// two bars only, so the name keeps later bars. Its hive text is not checked, and an id with a
// single bar is refused. A folder id takes everything after its bar as the path and the part after
// the last backslash as the name; a second bar refuses it.
TEST(StartupId, ParsesRunAndFolderIdsAndNothingElse) {
    struct Case {
        std::string id;
        std::optional<StartupId> parsed;
    };
    using K = StartupId::Kind;
    const std::vector<Case> cases = {
        {"run|HKCU|App", StartupId{K::run, "HKCU", "App", ""}},
        {"run|HKLM|a|b||c", StartupId{K::run, "HKLM", "a|b||c", ""}},
        {"run|HKLM32|App", StartupId{K::run, "HKLM32", "App", ""}},
        {"run|HKCU|", StartupId{K::run, "HKCU", "", ""}},
        {"run||x", StartupId{K::run, "", "x", ""}},
        {"run|Other|x", StartupId{K::run, "Other", "x", ""}},
        {"folder|C:\\S\\Tool.lnk", StartupId{K::folder, "", "Tool.lnk", "C:\\S\\Tool.lnk"}},
        {"folder|", StartupId{K::folder, "", "", ""}},
        {"run|HKCU", std::nullopt},
        {"run", std::nullopt},
        {"folder|C:\\a|b.lnk", std::nullopt},
        {"folder", std::nullopt},
        {"Run|HKCU|x", std::nullopt},
        {"fs|C:\\x", std::nullopt},
        {"", std::nullopt},
        {"|run|HKCU|x", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_startup_id(c.id);
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.id;
        if (parsed) {
            EXPECT_EQ(parsed->kind, c.parsed->kind) << c.id;
            EXPECT_EQ(parsed->hive, c.parsed->hive) << c.id;
            EXPECT_EQ(parsed->name, c.parsed->name) << c.id;
            EXPECT_EQ(parsed->path, c.parsed->path) << c.id;
        }
    }
    // Ids made for listed items parse back to the same names.
    EXPECT_EQ(parse_startup_id(run_item_id("HKLM", "a|b"))->name, "a|b");
    EXPECT_EQ(parse_startup_id(folder_item_id("C:\\S\\x.LNK"))->path, "C:\\S\\x.LNK");
}

// Labels and approved subkeys come from run_key_sources, whose second entry is the machine's Run
// key and third its 32-bit form. approved_target maps the HKLM32 id key back to the HKLM hive with
// the Run32 subkey. Folder items use the StartupFolder subkey and the file name with its extension
// and case kept. The current-user folder lands under HKCU and the all-users folder under HKLM.
TEST(StartupSources, LabelsSubkeysAndRecordsFollowTheKeyAndSource) {
    const std::vector<std::pair<std::string, std::string>> labels = {
        {run_source_label(run_key_sources[0].hive, run_key_sources[0].path), "注册表 · HKCU\\Run"},
        {run_source_label(run_key_sources[1].hive, run_key_sources[1].path), "注册表 · HKLM\\Run"},
        {run_source_label(run_key_sources[2].hive, run_key_sources[2].path), "注册表 · HKLM\\Run (32 位)"},
        {std::string(run_approved_subkey(run_key_sources[1].path)), "Run"},
        {std::string(run_approved_subkey(run_key_sources[2].path)), "Run32"},
    };
    for (const auto& [actual, expected] : labels) {
        EXPECT_EQ(actual, expected);
    }

    struct Case {
        std::string id;
        std::string source;
        ApprovedTarget target;
    };
    const std::vector<Case> cases = {
        {"run|HKCU|a|b", "注册表 · HKCU\\Run", {"HKCU", "Run", "a|b"}},
        {"run|HKLM|x", "注册表 · HKLM\\Run", {"HKLM", "Run", "x"}},
        {"run|HKLM32|x", "注册表 · HKLM\\Run (32 位)", {"HKLM", "Run32", "x"}},
        // The id names the key; a label that says otherwise does not move the record.
        {"run|HKLM|x", "注册表 · HKLM\\Run (32 位)", {"HKLM", "Run", "x"}},
        {"folder|C:\\u\\Tool.lnk", "启动文件夹（当前用户）", {"HKCU", "StartupFolder", "Tool.lnk"}},
        {"folder|C:\\p\\Tool.LNK", "启动文件夹（所有用户）", {"HKLM", "StartupFolder", "Tool.LNK"}},
    };
    for (const auto& c : cases) {
        const ApprovedTarget t = approved_target(*parse_startup_id(c.id), c.source);
        EXPECT_EQ(t.hive, c.target.hive) << c.id << " " << c.source;
        EXPECT_EQ(t.subkey, c.target.subkey) << c.id << " " << c.source;
        EXPECT_EQ(t.name, c.target.name) << c.id << " " << c.source;
    }
}

// The loop indexes id_keys by position, so run_key_sources must keep the order HKCU, HKLM, HKLM32
// and hold at most three entries.
TEST(StartupSources, EachRunKeyHasItsOwnIdKeyAndIdsLeadBackToTheirKey) {
    // Only the machine's 32-bit key gets a form of its own; the others keep the hive text.
    const std::vector<std::string> id_keys = {"HKCU", "HKLM", "HKLM32"};
    for (std::size_t i = 0; i < run_key_sources.size(); ++i) {
        const RunKeySource& source = run_key_sources[i];
        EXPECT_EQ(source.id_key, id_keys[i]);
        const auto parsed = parse_startup_id(run_item_id(source.id_key, "Same|Name"));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->name, "Same|Name");
        const RunKeySource& back = run_key_source(parsed->hive);
        EXPECT_EQ(back.hive, source.hive) << i;
        EXPECT_EQ(back.path, source.path) << i;
    }
    // Distinct ids for the two machine keys keep a value of the same name in Run and in the 32-bit
    // Run apart.
    EXPECT_NE(run_item_id(run_key_sources[1].id_key, "Same"), run_item_id(run_key_sources[2].id_key, "Same"));
    // Any other text names the machine's 64-bit key, as a hive text other than "HKCU" always did.
    for (const char* other : {"", "hklm32", "HKCU32", "Other"}) {
        // Matching keeps letter case, so a lower-case hklm32 falls to the 64-bit key.
        EXPECT_EQ(run_key_source(other).path, run_key_sources[1].path) << other;
    }
}

// shortcut_display_name removes at most one ".lnk" and then at most one ".LNK". So a.LNK.lnk loses
// both, a.lnk.LNK loses only the upper ending, a.lnk.lnk keeps one, and a mixed-case .Lnk stays.
TEST(StartupSources, ShortcutNamesLoseOneLowerThenOneUpperEnding) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Tool.lnk", "Tool"}, {"Tool.LNK", "Tool"},   {"Tool.Lnk", "Tool.Lnk"},
        {"a.LNK.lnk", "a"},   {"a.lnk.LNK", "a.lnk"}, {"a.lnk.lnk", "a.lnk"},
        {".lnk", ""},         {"工具.lnk", "工具"},
    };
    for (const auto& [file, name] : names) {
        EXPECT_EQ(shortcut_display_name(file), name) << file;
    }
    // Recognition, unlike trimming, ignores letter case, so a.LnK counts. Anything after the
    // ending, even one space, refuses it.
    for (const auto* file : {"a.lnk", "a.LnK", "a.LNK", ".lnk"}) {
        EXPECT_TRUE(is_shortcut_file_name(file)) << file;
    }
    for (const auto* file : {"a.lnk.bak", "a.url", "alnk", "a.lnk "}) {
        EXPECT_FALSE(is_shortcut_file_name(file)) << file;
    }
}

// The hint with the longest install-folder prefix wins, compared without letter case, and among
// equal lengths the earlier hint wins. A matching hint beats the Windows rule, so
// C:\Windows\Vendor gives Vendor Co. With no hint, a location starting with C:\Windows in any
// case, with no separator check, gets the Windows publisher text. Windows folders on other drives
// get nothing, as does an empty location.
TEST(Attribution, PublisherFromTheLongestInstallFolderPrefix) {
    const std::vector<ProgramHint> hints = {
        {"D:\\Apps", "Apps Inc"}, {"D:\\Apps\\Editor", "Editor Ltd"}, {"C:\\Windows\\Vendor", "Vendor Co"},
        {"E:\\Same\\A", "First"}, {"e:\\same\\a", "Second"},          {"F:\\Tool", ""},
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"D:\\Apps\\Editor\\ed.exe", "Editor Ltd"},
        {"d:\\apps\\EDITOR\\ed.exe", "Editor Ltd"},
        {"D:\\Apps\\x.exe", "Apps Inc"},
        {"D:\\AppsX\\y.exe", "Apps Inc"}, // no separator check
        {"D:\\App", ""},
        {"C:\\Windows\\Vendor\\v.exe", "Vendor Co"},
        {"C:\\WINDOWS\\system32\\ctfmon.exe", "Microsoft Windows"},
        {"c:\\windowsapps\\x.exe", "Microsoft Windows"},
        {"D:\\Windows\\x.exe", ""},
        {"E:\\Same\\A\\x.exe", "First"}, // equal lengths: the earlier hint
        {"F:\\Tool\\t.exe", ""},         // a hint without a publisher answers nothing
        {"", ""},
    };
    for (const auto& [location, publisher] : cases) {
        EXPECT_EQ(choose_publisher(location, hints), publisher) << location;
    }
    EXPECT_EQ(choose_publisher("C:\\Windows\\x.exe", {}), "Microsoft Windows");
}

// Sizes are bytes measured against MiB thresholds. Outside C:\Windows an item is low below 8 MiB,
// mid from 8 MiB and high from 60 MiB. Under C:\Windows, matched in any case, low lasts until just
// below 20 MiB. An empty location is low even at 100 MiB.
TEST(Attribution, ImpactAtEverySizeBoundary) {
    constexpr std::uint64_t mib = 1024 * 1024;
    struct Case {
        std::string location;
        std::uint64_t size;
        std::string impact;
    };
    const std::vector<Case> cases = {
        {"", 100 * mib, "low"},
        {"D:\\a.exe", 0, "low"},
        {"D:\\a.exe", 8 * mib - 1, "low"},
        {"D:\\a.exe", 8 * mib, "mid"},
        {"D:\\a.exe", 10 * mib, "mid"},
        {"D:\\a.exe", 60 * mib - 1, "mid"},
        {"D:\\a.exe", 60 * mib, "high"},
        {"C:\\Windows\\a.exe", 10 * mib, "low"},
        {"C:\\Windows\\a.exe", 20 * mib - 1, "low"},
        {"c:\\WINDOWS\\a.exe", 20 * mib, "mid"},
        {"C:\\Windows\\a.exe", 30 * mib, "mid"},
        {"C:\\Windows\\a.exe", 60 * mib - 1, "mid"},
        {"C:\\Windows\\a.exe", 60 * mib, "high"},
        {"D:\\Windows\\a.exe", 10 * mib, "mid"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_impact(c.location, c.size), c.impact) << c.location << " " << c.size;
    }
}

// Code 5 gets a text that names the hive and points to restarting elevated, without the system
// message. Code 2 gets the generic write-failure prefix followed by the system message unchanged.
TEST(StartupTexts, AccessDeniedNamesTheHive) {
    EXPECT_EQ(change_failure_text("HKLM", 5, "拒绝访问。 (os error 5)"),
              "权限不足：HKLM 下的启动项需要管理员身份（可点击标题栏徽标提权重启）");
    EXPECT_EQ(change_failure_text("HKCU", 2, "系统找不到指定的文件。 (os error 2)"),
              "写入失败：系统找不到指定的文件。 (os error 2)");
}

// The aggregate's members run id, name, command, source, publisher, impact, enabled, location, and
// the array writes keys in that order. Backslashes are escaped, while the Chinese label passes
// through unescaped.
TEST(StartupItemJson, KeysInOrder) {
    const StartupItem item{"run|HKCU|a", "a", "a.exe", "注册表 · HKCU\\Run", "P", "mid", false, "C:\\a.exe"};
    EXPECT_EQ(
        core::json_array(std::vector<StartupItem>{item}).dump(),
        R"([{"id":"run|HKCU|a","name":"a","command":"a.exe","source":"注册表 · HKCU\\Run","publisher":"P",)"
        R"("impact":"mid","enabled":false,"location":"C:\\a.exe"}])");
}

// A program becomes a hint only with both an install location and a publisher, and hints keep the
// order refill_programs received. So b and c drop out and a stays ahead of d. An empty state gives
// no hints.
TEST(StartupHints, OnlyProgramsThatKnowFolderAndPublisher) {
    bridge::AppState state;
    EXPECT_TRUE(bridge::startup_hints(state).empty());
    const auto program = [](std::string id, std::string location, std::string publisher) {
        inventory::InstalledProgram p;
        p.id = std::move(id);
        p.installLocation = std::move(location);
        p.publisher = std::move(publisher);
        return p;
    };
    state.refill_programs({program("hkcu:a", "D:\\A", "PA"), program("hkcu:b", "", "PB"),
                           program("hkcu:c", "D:\\C", ""), program("hkcu:d", "D:\\D", "PD")});
    const auto hints = bridge::startup_hints(state);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].install_location, "D:\\A");
    EXPECT_EQ(hints[0].publisher, "PA");
    EXPECT_EQ(hints[1].install_location, "D:\\D");
    EXPECT_EQ(hints[1].publisher, "PD");
}

} // namespace
} // namespace pimbel::startup
