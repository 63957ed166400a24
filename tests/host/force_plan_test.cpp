/*
 * Tests of force-uninstall planning run build_force_plan against FakeMachine, a scripted
 * environment that answers which folders exist, how they canonicalise, what the deletion policy
 * refuses and where the running executable lives. They fix which conditions refuse the whole plan
 * and which only add a note, and the wording and order of those notes. They also cover the
 * shared-folder warning produced by shared_programs. Further tests pin the size-formatting
 * thresholds and the JSON key order of preview and result records.
 */
#include "core/json.h"
#include "force/force_plan.h"
#include "force/force_records.h"
#include "force/size_text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pimbel::force {
namespace {

using inventory::InstalledProgram;

// Sets only id, name and installLocation, which are the fields planning reads in these tests.
InstalledProgram program(std::string id, std::string name, std::string location) {
    InstalledProgram p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.installLocation = std::move(location);
    return p;
}

// A small machine: which folders exist, what they canonicalise to, what the policy refuses.
struct FakeMachine {
    // Existence is an exact string match, so a case variant must be inserted separately, as
    // RefusesBeforeAnythingIsTouched does for "c:\tools".
    std::set<std::string> folders = {"C:\\Program Files\\Vendor\\App", "C:\\Program Files",
                                     "C:\\Tools\\Pimbel", "C:\\Tools"};
    // Any path missing from this map fails to canonicalise with an access-denied message, which
    // build_force_plan puts into its refusal text.
    std::map<std::string, std::string> canonical = {
        {"C:\\Program Files\\Vendor\\App", "\\\\?\\C:\\Program Files\\Vendor\\App"},
        {"C:\\Program Files", "\\\\?\\C:\\Program Files"},
        {"C:\\Tools\\Pimbel", "\\\\?\\C:\\Tools\\Pimbel"},
        {"C:\\Tools", "\\\\?\\C:\\Tools"},
    };
    // Keyed by the path the policy callback receives. The first test shows this is the folder
    // without its verbatim prefix.
    std::map<std::string, std::string> refusals = {
        {"C:\\Program Files", "「Program Files」属于系统/共享目录，已拒绝操作"}};
    // Path of the running program in verbatim form. Resetting it to nullopt skips the check for a
    // folder that contains the program.
    std::optional<std::string> own = "\\\\?\\C:\\Tools\\Pimbel\\PimbelClean.exe";
    // Records every path handed to the policy callback, in call order.
    std::vector<std::string> checked;

    // The four callbacks are, in order: existence, canonicalisation, policy and own path. Each
    // captures this, so the machine must outlive the environment, and later edits to its fields
    // are seen by it.
    PlanEnvironment environment() {
        return {
            [this](std::string_view path) { return folders.contains(std::string(path)); },
            [this](std::string_view path) {
                const auto it = canonical.find(std::string(path));
                // A failure is a Canonical with no value plus an error text; a success has the
                // value and an empty error.
                return it == canonical.end() ? Canonical{std::nullopt, "拒绝访问。 (os error 5)"}
                                             : Canonical{it->second, ""};
            },
            [this](std::string_view path) {
                checked.emplace_back(path);
                const auto it = refusals.find(std::string(path));
                return it == refusals.end() ? PathVerdict::pass() : PathVerdict::refuse(it->second);
            },
            [this] { return own; },
        };
    }
};

const std::string app_folder = "C:\\Program Files\\Vendor\\App";

// The location's surrounding spaces and quotes are removed before lookup. The id splits at its
// colon into tag hklm64 and subkey {5A2F}. The policy is consulted once, with the unprefixed
// folder.
TEST(ForcePlan, PlansTheCanonicalFolderAndTheKey) {
    FakeMachine machine;
    const InstalledProgram app = program("hklm64:{5A2F}", "App", "  \"C:\\Program Files\\Vendor\\App\" ");
    const ForcePlanOutcome outcome = build_force_plan(app, true, true, {app}, machine.environment());
    ASSERT_FALSE(outcome.refused()) << outcome.refusal;
    EXPECT_EQ(outcome.plan.folder, app_folder);
    ASSERT_TRUE(outcome.plan.registry);
    EXPECT_EQ(outcome.plan.registry->tag, "hklm64");
    EXPECT_EQ(outcome.plan.registry->subkey, "{5A2F}");
    EXPECT_TRUE(outcome.plan.notes.empty());
    EXPECT_EQ(machine.checked, std::vector<std::string>{app_folder});
}

// Each row must refuse before any step runs. A system flag refuses even though the folder and key
// are usable. The "c:\tools" row is refused because its canonical form, \\?\C:\Tools, lies above
// the running program.
TEST(ForcePlan, RefusesBeforeAnythingIsTouched) {
    struct Case {
        std::string what;
        InstalledProgram program;
        bool delete_directory, delete_registry;
        std::string refusal;
    };
    InstalledProgram system_component = program("hklm64:EdgeUpdate", "Microsoft Edge Update", app_folder);
    system_component.system = true;
    const std::vector<Case> cases = {
        {"system component", system_component, true, true,
         "该条目被识别为系统组件，强制卸载已拒绝；请使用官方卸载程序"},
        {"both steps off", program("hklm64:App", "App", app_folder), false, false,
         "没有可执行的操作：安装目录与注册表项都无法处理"},
        {"no folder and no usable id", program("nowhere", "App", ""), true, true,
         "没有可执行的操作：安装目录与注册表项都无法处理"},
        {"policy", program("hklm64:App", "App", "C:\\Program Files"), true, true,
         "「Program Files」属于系统/共享目录，已拒绝操作"},
        {"own folder", program("hkcu:Pimbel", "Pimbel", "\"C:\\Tools\\Pimbel\""), true, true,
         "安装目录包含澄岚自身，已拒绝强制卸载"},
        {"folder above our own", program("hkcu:Tools", "Tools", "c:\\tools"), true, true,
         "安装目录包含澄岚自身，已拒绝强制卸载"},
        {"unresolvable folder", program("hklm64:App", "App", "C:\\Tools\\Locked"), true, true,
         "无法解析安装目录：拒绝访问。 (os error 5)"},
    };
    // The Locked folder exists but has no canonical mapping, so canonicalisation fails. The
    // lower-case tools entry gets both existence and a canonical form.
    FakeMachine machine;
    machine.folders.insert("C:\\Tools\\Locked");
    machine.canonical["c:\\tools"] = "\\\\?\\C:\\Tools";
    machine.folders.insert("c:\\tools");
    for (const Case& c : cases) {
        const ForcePlanOutcome outcome = build_force_plan(c.program, c.delete_directory, c.delete_registry,
                                                          {c.program}, machine.environment());
        EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
    }
}

// Each step that cannot run adds a note in folder-then-key order. When neither a folder nor a key
// remains, the outcome is a refusal instead. The tags hklm64 and hkcu32 are accepted, while a bare
// id and the tag hklm are not.
TEST(ForcePlan, NotesEverySkippedStepInOrder) {
    struct Case {
        std::string what;
        InstalledProgram program;
        bool delete_directory, delete_registry;
        bool folder, key;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"no folder recorded",
         program("hklm64:App", "App", " \"\" "),
         true,
         true,
         false,
         true,
         {"注册表未记录安装目录，已跳过文件删除（可稍后在「残留清理」中处理）"}},
        {"folder missing",
         program("hklm64:App", "App", "C:\\Gone\\App"),
         true,
         true,
         false,
         true,
         {"安装目录不存在，已跳过文件删除：C:\\Gone\\App"}},
        {"folder switched off",
         program("hklm64:App", "App", app_folder),
         false,
         true,
         false,
         true,
         {"按你的选择未删除安装目录"}},
        {"key switched off",
         program("hklm64:App", "App", app_folder),
         true,
         false,
         true,
         false,
         {"按你的选择未删除注册表卸载项"}},
        {"id without a tag",
         program("App", "App", app_folder),
         true,
         true,
         true,
         false,
         {"无法从条目来源定位注册表键，已跳过卸载项删除"}},
        {"id with an unknown tag",
         program("hklm:App", "App", app_folder),
         true,
         true,
         true,
         false,
         {"无法从条目来源定位注册表键，已跳过卸载项删除"}},
        {"both notes", program("App", "App", "C:\\Gone"), true, true, false, false, {}},
        {"folder off, key usable",
         program("hkcu32:App", "App", ""),
         false,
         true,
         false,
         true,
         {"按你的选择未删除安装目录"}},
    };
    FakeMachine machine;
    for (const Case& c : cases) {
        const ForcePlanOutcome outcome = build_force_plan(c.program, c.delete_directory, c.delete_registry,
                                                          {c.program}, machine.environment());
        // These rows plan nothing, so the shared refusal text is expected and the notes are not
        // compared.
        if (!c.folder && !c.key) {
            EXPECT_EQ(outcome.refusal, "没有可执行的操作：安装目录与注册表项都无法处理") << c.what;
            continue;
        }
        ASSERT_FALSE(outcome.refused()) << c.what << ": " << outcome.refusal;
        EXPECT_EQ(outcome.plan.folder.has_value(), c.folder) << c.what;
        EXPECT_EQ(outcome.plan.registry.has_value(), c.key) << c.what;
        EXPECT_EQ(outcome.plan.notes, c.notes) << c.what;
    }
}

// Without an own path, a folder that holds the program is planned like any other.
TEST(ForcePlan, WithoutItsOwnPathTheSelfTestIsSkipped) {
    FakeMachine machine;
    machine.own.reset();
    const InstalledProgram tools = program("hkcu:Pimbel", "Pimbel", "C:\\Tools\\Pimbel");
    const ForcePlanOutcome outcome = build_force_plan(tools, true, true, {tools}, machine.environment());
    ASSERT_FALSE(outcome.refused()) << outcome.refusal;
    EXPECT_EQ(outcome.plan.folder, "C:\\Tools\\Pimbel");
}

// Names are collected from every other entry whose location equals the folder or lies below it.
// Locations are compared without regard to case, quotes or trailing separators. The names come out
// sorted, each once. Only the entry passed in is left out, so a second entry with the same folder
// is listed.
TEST(SharedPrograms, CountEveryOtherProgramInOrBelowTheFolder) {
    std::vector<InstalledProgram> all = {
        program("hklm64:App", "App", app_folder),
        // Another entry with the very same folder loses it too, whatever its name.
        program("hklm32:App", "App (32 位)", app_folder + "\\"),
    };
    for (const std::string name : {"Gamma", "Alpha", "Eta", "Beta", "Delta", "Epsilon"}) {
        all.push_back(program("hklm64:" + name, name, "\"" + app_folder + "\\Plugins\\" + name + "\""));
    }
    // Its name is already present, so Alpha appears once.
    all.push_back(program("hkcu:Alpha", "Alpha", app_folder + "\\Plugins\\Alpha2")); // a name counts once
    // A sibling whose name merely starts with the folder's name is not inside it.
    all.push_back(program("hkcu:Other", "Other", "C:\\Program Files\\Vendor\\App2"));
    // A blank location matches nothing.
    all.push_back(program("hkcu:Empty", "Empty", "  "));
    all.push_back(program("hkcu:Upper", "Upper", "C:\\PROGRAM FILES\\vendor\\app\\x")); // case is no matter

    const std::vector<std::string> expected = {"Alpha",   "App (32 位)", "Beta",  "Delta",
                                               "Epsilon", "Eta",         "Gamma", "Upper"};
    EXPECT_EQ(shared_programs(all[0], app_folder, app_folder, all), expected);
    // The folder's own program is never listed; the 64-bit entry is listed for the 32-bit one.
    EXPECT_EQ(shared_programs(all[1], app_folder, app_folder, all).front(), "Alpha");
    EXPECT_EQ(shared_programs(all[1], app_folder, app_folder, all).at(1), "App");
    // No other program lies in or below Gamma's plugin folder. An empty canonical folder is
    // accepted.
    EXPECT_EQ(shared_programs(all[2], app_folder + "\\Plugins\\Gamma", "", all), std::vector<std::string>{});

    // A location is compared with the folder as registered as well as with its canonical form.
    const std::vector<InstalledProgram> linked = {
        program("hklm64:A", "A", "C:\\Apps\\Link"),
        program("hklm64:B", "B", "c:\\apps\\link\\b"),
        program("hklm64:C", "C", "D:\\Target\\C"),
    };
    // The arguments are the canonical folder, then the folder as registered. B matches the
    // registered form despite its case, and C matches the canonical form.
    EXPECT_EQ(shared_programs(linked[0], "D:\\Target", "C:\\Apps\\Link", linked),
              (std::vector<std::string>{"B", "C"}));

    FakeMachine machine;
    const ForcePlanOutcome outcome = build_force_plan(all[0], true, true, all, machine.environment());
    ASSERT_FALSE(outcome.refused()) << outcome.refusal;
    // With more than five names, the first five are shown followed by the total, here 8.
    EXPECT_EQ(outcome.plan.notes,
              std::vector<std::string>{
                  "注意：该目录同时是其他已安装程序的安装位置（Alpha、App (32 位)、Beta、Delta、Epsilon 等 8 "
                  "个），删除后这些程序的条目可能失效"});

    // Five or fewer names are listed without a count.
    all.resize(4);
    // Cut to four entries, three other names remain and are listed in full. With the key step off,
    // its note follows the shared-folder warning.
    const ForcePlanOutcome three = build_force_plan(all[0], true, false, all, machine.environment());
    const std::vector<std::string> notes = {"注意：该目录同时是其他已安装程序的安装位置（Alpha、App (32 "
                                            "位)、Gamma），删除后这些程序的条目可能失效",
                                            "按你的选择未删除注册表卸载项"};
    EXPECT_EQ(three.plan.notes, notes);
    // recorded_folder keeps the folder as registered, not its canonical form.
    EXPECT_EQ(three.plan.recorded_folder, app_folder);
}

// Sizes below 1024 KB stay in KB. MB values round to nearest with ties to even: 1536 KB is 1.5 and
// gives 2, 2560 KB is 2.5 and also gives 2. 1048575 KB still shows as 1024 MB. From 1048576 KB the
// size shows in GB with one decimal, so 1101004 gives 1.0 and 1101005 gives 1.1.
TEST(SizeText, FormatsAtEveryBoundary) {
    struct Case {
        std::uint64_t kb;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, "0 KB"},
        {512, "512 KB"},
        {1023, "1023 KB"},
        {1024, "1 MB"},
        {1535, "1 MB"},
        {1536, "2 MB"},
        {2560, "2 MB"},
        {35 * 1024 + 100, "35 MB"},
        {1048575, "1024 MB"},
        {1048576, "1.0 GB"},
        {1572864, "1.5 GB"},
        {1101004, "1.0 GB"},
        {1101005, "1.1 GB"},
        {10485759, "10.0 GB"},
        {18446744073709551615ull, "17592186044416.0 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_size_kb(c.kb), c.text) << c.kb;
    }
}

// Every key is written even when it is empty, in declaration order.
TEST(ForceRecordsJson, KeepTheirKeyOrder) {
    ForcePreview preview;
    preview.dir = "C:\\App";
    preview.processes = {{4120, "app.exe", "C:\\App\\app.exe"}};
    preview.registryKey = "HKEY_CURRENT_USER\\x";
    preview.shared = {"B"};
    preview.notes = {"n"};
    EXPECT_EQ(
        core::dump_compact(to_json(preview)),
        R"({"blocked":"","dir":"C:\\App","processes":[{"pid":4120,"name":"app.exe","path":"C:\\App\\app.exe"}],)"
        R"("registryKey":"HKEY_CURRENT_USER\\x","shared":["B"],"notes":["n"]})");
    // The first positional value fills blocked, which the output shows as the first key.
    EXPECT_EQ(core::dump_compact(to_json(ForcePreview{"拒绝", {}, {}, {}, {}, {}})),
              R"({"blocked":"拒绝","dir":"","processes":[],"registryKey":"","shared":[],"notes":[]})");

    ForceResult result;
    result.killed = {"app.exe (PID 1)"};
    result.dir = "C:\\App";
    result.dirError = "e";
    result.registryRemoved = true;
    // The largest uint64 is printed as an exact integer in the JSON.
    result.freedKb = 18446744073709551615ull;
    result.quarantineId = "20261217T020304Z-0001";
    result.permanentItems = {"D:\\App"};
    EXPECT_EQ(
        core::dump_compact(to_json(result)),
        R"j({"ok":false,"killed":["app.exe (PID 1)"],"killFailed":[],"dir":"C:\\App","dirRemoved":false,)j"
        R"j("dirError":"e","registryKey":"","registryRemoved":true,"registryError":"",)j"
        R"j("freedKb":18446744073709551615,"notes":[],"quarantineId":"20261217T020304Z-0001",)j"
        R"j("permanentOnly":false,"permanentItems":["D:\\App"]})j");
}

} // namespace
} // namespace pimbel::force
