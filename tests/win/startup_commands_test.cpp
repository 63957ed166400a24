// The startup commands through the devhost on a seeded registry and seeded Startup folders: listing,
// switching through StartupApproved records, removing, and showing a target in Explorer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/shortcut_bytes.h"
#include "core/command_error.h"
#include "core/json.h"
#include "platform/registry.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "startup/commands.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/recording_launcher.h"
#include "support/registry_links.h"
#include "support/sandbox.h"
#include "support/sentinels.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;
using Bytes = std::vector<std::uint8_t>;
namespace lnk = shortcut_bytes;

// Every seeded file, folder and Startup folder lives below this tree, and SetUp and TearDown
// delete all of it, so each test starts from an empty tree.
const std::wstring root = L"C:\\pimbel-startup";
// A second tree below the Windows folder. The expected listing attributes targets here to
// "Microsoft Windows", not to an uninstall entry.
const std::wstring windows_dir = L"C:\\windows\\pimbel-startup";
// Seeded and cleared in both HKCU and HKLM. Its items get the ids "run|HKCU|…" and "run|HKLM|…".
const std::wstring run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Used only under HKLM. Its items get the ids "run|HKLM32|…" and a source label of their own.
const std::wstring run_key_32 = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
// Records sit in the subkeys Run, Run32 and StartupFolder below this key. Each subkey is the one
// that matches where the item lives.
const std::wstring approved = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
// Appended to the APPDATA and ProgramData roots set in SetUp, which gives the per-user and
// all-users Startup folders.
const std::wstring startup_below = L"\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
constexpr std::uint64_t mib = 1024 * 1024;

// A file of the given length whose content is never written (sparse where the file system allows).
void sized_file(const std::wstring& path, std::uint64_t size) {
    // CREATE_ALWAYS truncates a file left from an earlier run, so the size set below is the whole
    // length.
    const platform::unique_file file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end;
    // For example, 10 * mib gives 10485760. The file pointer moves to that offset and SetEndOfFile
    // fixes the length there without writing data.
    end.QuadPart = static_cast<LONGLONG>(size);
    // An ASSERT inside a void helper ends only this helper. The calling SetUp goes on and still
    // records the failure.
    ASSERT_TRUE(file && SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()));
}

// Copies the raw UTF-16 code units. text.size() counts embedded L'\0', so a REG_MULTI_SZ built
// with explicit terminators keeps them all.
Bytes wide_bytes(const std::wstring& text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    return Bytes(p, p + text.size() * sizeof(wchar_t));
}

// The state byte comes first, then three zero bytes, then an eight-byte tail. The switching test
// reads bytes 4 to 11 of a written record as a little-endian stamp.
Bytes record(std::uint8_t state) {
    return {state, 0, 0, 0, 0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01};
}

// Gives nullopt both when the key cannot be opened and when the value is missing, so EXPECT_FALSE
// on the result checks for absence.
std::optional<core::RegistryValue> stored(HKEY hive, const std::wstring& path, const std::wstring& name) {
    const auto key = platform::open_key(hive, path);
    return key ? platform::query_value(key.get(), name.c_str()) : std::nullopt;
}

// Joins the two halves into the same 64-bit tick count that the switching test reads back from a
// record's bytes 4 to 11.
std::uint64_t filetime_now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

// Each test gets a freshly built tree and cleared keys. The devhost starts lazily on the first
// call, after SetUp has set the environment it inherits.
class StartupCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        clear_registry();
        remove_test_tree(root);
        remove_test_tree(windows_dir);
        make_dirs(root + L"\\bin");
        make_dirs(windows_dir);
        make_dirs(user_folder());
        make_dirs(shared_folder());
        // The devhost inherits the environment: its Startup folders live in our tree.
        SetEnvironmentVariableW(L"APPDATA", (root + L"\\appdata").c_str());
        SetEnvironmentVariableW(L"ProgramData", (root + L"\\programdata").c_str());
        // The Expand value refers to this variable. The expected listing resolves it to
        // root\bin\big.exe for the location but keeps it unexpanded in the command.
        SetEnvironmentVariableW(L"PIMBEL_STARTUP_BIN", (root + L"\\bin").c_str());
    }
    void TearDown() override {
        // The client goes first, before the tree and keys it was pointed at are deleted.
        devhost_.reset();
        clear_registry();
        remove_test_tree(root);
        remove_test_tree(windows_dir);
    }

    static void clear_registry() {
        // A link left where the Run key belongs goes as itself, never through its target.
        remove_registry_link(HKEY_CURRENT_USER, run_key);
        clear_uninstall_keys();
        // Run and StartupApproved are cleared in both hives. The 32-bit Run key is cleared below
        // only for HKLM, the only hive where it is seeded.
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            delete_key_tree(hive, run_key);
            delete_key_tree(hive, approved);
        }
        delete_key_tree(HKEY_LOCAL_MACHINE, run_key_32);
    }
    static std::wstring user_folder() { return root + L"\\appdata" + startup_below; }
    static std::wstring shared_folder() { return root + L"\\programdata" + startup_below; }

    // Starts the client on first use, so a test that never calls the devhost never starts it.
    DevhostClient& devhost() {
        if (!devhost_) {
            devhost_.emplace();
        }
        return *devhost_;
    }
    Json call(const std::string& command, const Json& arguments = Json::object()) {
        return devhost().call(command, arguments);
    }
    Json result(const std::string& command, const Json& arguments = Json::object()) {
        return devhost().result(command, arguments);
    }
    // Checks that the answer's "ok" is false and returns its error text. It returns "" when there
    // is none, so the caller's comparison then fails visibly.
    std::string error(const std::string& command, const Json& arguments) {
        const Json answer = call(command, arguments);
        EXPECT_EQ(answer["ok"], false) << answer.dump();
        return answer.value("error", "");
    }
    // Every listed item with this id, in order.
    std::vector<Json> items_with_id(const std::string& id) {
        std::vector<Json> found;
        for (const Json& item : result("list_startup")) {
            if (item["id"] == id) {
                found.push_back(item);
            }
        }
        return found;
    }

    std::optional<DevhostClient> devhost_;
};

// The seeded world: values of every kind in the three Run keys, shortcuts in both Startup folders,
// StartupApproved records of several shapes, targets of known sizes and two listed programs.
class SeededStartupTest : public StartupCommandsTest {
protected:
    // Targets get known sizes: tool.exe 10 MiB, big.exe 60 MiB, win30.exe 30 MiB, win10.exe 10
    // MiB. The expected listing shows big.exe as "high" and win10.exe as "low", but tool.exe as
    // "mid" despite its 10 MiB.
    void SetUp() override {
        StartupCommandsTest::SetUp();
        sized_file(tool, 10 * mib);
        sized_file(root + L"\\bin\\big.exe", 60 * mib);
        sized_file(windows_dir + L"\\win30.exe", 30 * mib);
        sized_file(windows_dir + L"\\win10.exe", 10 * mib);

        // The name holds the id separator. The expected id "run|HKCU|Tool|Pipe" keeps all of the
        // name after the hive, and the location drops the quotes and the "--tray" argument.
        set_string(HKEY_CURRENT_USER, run_key, L"Tool|Pipe", L"\"" + tool + L"\" --tray");
        // Whitespace only: absent from the expected listing, and an unknown id for switching.
        set_string(HKEY_CURRENT_USER, run_key, L"Blank", L"  \t ");
        // The expected command drops the outer spaces but keeps %PIMBEL_STARTUP_BIN% unexpanded.
        set_string(HKEY_CURRENT_USER, run_key, L"Expand", L" %PIMBEL_STARTUP_BIN%\\big.exe /s ",
                   REG_EXPAND_SZ);
        // Neither this binary value nor the DWORD below has an entry in the expected listing.
        set_value(HKEY_CURRENT_USER, run_key, L"Binary", REG_BINARY, {0x43, 0, 0x3A, 0});
        set_dword(HKEY_CURRENT_USER, run_key, L"Number", 7);
        // Two strings. The expected command and location are the first string only.
        set_value(HKEY_CURRENT_USER, run_key, L"Multi", REG_MULTI_SZ,
                  wide_bytes(tool + L'\0' + L"second" + L'\0' + L'\0'));
        // Points at a file that does not exist, so the expected item has an empty location and
        // publisher and impact "low".
        set_string(HKEY_CURRENT_USER, run_key, L"Script", L"\"C:\\x\\run.cmd\" /q");
        // A 2049-character name. No item in the expected listing carries it.
        set_string(HKEY_CURRENT_USER, run_key, std::wstring(2049, L'n'), tool);
        // The expected command keeps all 3000 trailing characters, and the location is still
        // tool.exe.
        set_string(HKEY_CURRENT_USER, run_key, L"Long", long_command());
        // The same name in both machine keys with different targets. These are two items with
        // distinct ids, impacts and states.
        set_string(HKEY_LOCAL_MACHINE, run_key, L"Both", windows_dir + L"\\win30.exe");
        set_string(HKEY_LOCAL_MACHINE, run_key_32, L"Both", windows_dir + L"\\win10.exe");
        // The same name in the other machine key, differing only in letter case.
        set_string(HKEY_LOCAL_MACHINE, run_key, L"Case", windows_dir + L"\\win10.exe");
        set_string(HKEY_LOCAL_MACHINE, run_key_32, L"case", windows_dir + L"\\win10.exe");

        // In the expected listing, state 0x03 shows as disabled and 0x02 as enabled.
        set_value(HKEY_CURRENT_USER, approved + L"\\Run", L"Tool|Pipe", REG_BINARY, record(0x03));
        set_value(HKEY_CURRENT_USER, approved + L"\\Run", L"Expand", REG_BINARY, record(0x02));
        // A one-byte record and the empty record below both leave their items enabled in the
        // expected listing.
        set_value(HKEY_CURRENT_USER, approved + L"\\Run", L"Multi", REG_BINARY, {0x06});
        set_value(HKEY_CURRENT_USER, approved + L"\\Run", L"Script", REG_BINARY, {});
        // The expected listing shows Long as disabled even though its record is a DWORD.
        set_dword(HKEY_CURRENT_USER, approved + L"\\Run", L"Long", 1); // any type counts
        // Only the 32-bit Both gets a record, so HKLM32 Both is listed disabled while HKLM Both
        // stays enabled.
        set_value(HKEY_LOCAL_MACHINE, approved + L"\\Run32", L"Both", REG_BINARY, record(0x03));
        // A shortcut's record is named after its file name and kept under StartupFolder. This one
        // disables the listed Tool shortcut.
        set_value(HKEY_CURRENT_USER, approved + L"\\StartupFolder", L"Tool.lnk", REG_BINARY, record(0x03));

        // The target is given by link info, a base path plus a suffix, which resolves to tool.exe.
        write_file(user_folder() + L"\\Tool.lnk",
                   lnk::header(lnk::link_info_flag) + lnk::link_info({utf8(root) + "\\bin", "tool.exe"}));
        // Its target only in the environment-variables block, as the shell keeps %windir% targets.
        write_file(user_folder() + L"\\Env.lnk",
                   lnk::header(lnk::exp_string_flag) +
                       lnk::extra_data({lnk::environment_block("", u"%windir%\\pimbel-startup\\win30.exe")}));
        // Three hundred repeated bytes with an upper-case extension. It is still listed, with its
        // own path as the command, no location and impact "low".
        write_file(user_folder() + L"\\Garbage.LNK", std::string(300, '\x4C'));
        // Neither this text file nor the folder named Folder.lnk below appears in the expected
        // listing.
        write_file(user_folder() + L"\\readme.txt", "not a shortcut");
        make_dirs(user_folder() + L"\\Folder.lnk");
        // The all-users shortcut gives its target as an item-id list, C: then pimbel-startup then
        // bin then big.exe.
        write_file(shared_folder() + L"\\Shared.lnk",
                   lnk::header(lnk::id_list_flag) +
                       lnk::id_list({lnk::computer(), lnk::volume("C:\\"),
                                     lnk::entry("pimbel-startup", "pimbel-startup", 0x31),
                                     lnk::entry("bin", "bin", 0x31), lnk::entry("big.exe", "big.exe")}));

        // ToolApp's install location covers root\bin, and its Publisher is the attribution
        // expected for every target there.
        set_string(HKEY_CURRENT_USER, uninstall_native + L"\\ToolApp", L"DisplayName", L"Tool App");
        set_string(HKEY_CURRENT_USER, uninstall_native + L"\\ToolApp", L"InstallLocation", root + L"\\bin");
        set_string(HKEY_CURRENT_USER, uninstall_native + L"\\ToolApp", L"Publisher", L"Pimbel Test Co");
        // Outer covers the whole root but has no Publisher. The expected listing still attributes
        // targets in bin to ToolApp's publisher.
        set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Outer", L"DisplayName", L"Outer");
        set_string(HKEY_CURRENT_USER, uninstall_native + L"\\Outer", L"InstallLocation", root);
        // The program list is loaded before any test body runs. A failed call here ends SetUp, and
        // the test body is skipped.
        ASSERT_EQ(call("list_programs")["ok"], true);
    }

    // tool.exe followed by one space and 3000 'x' characters.
    static std::wstring long_command() { return tool + L" " + std::wstring(3000, L'x'); }

    static inline const std::wstring tool = root + L"\\bin\\tool.exe";
};

// Items are compared by their dumped text, so every test item needs exactly these eight keys.
Json item(const std::string& id, const std::string& name, const std::string& command,
          const std::string& source, const std::string& publisher, const std::string& impact, bool enabled,
          const std::string& location) {
    return Json{{"id", id},           {"name", name},           {"command", command},
                {"source", source},   {"publisher", publisher}, {"impact", impact},
                {"enabled", enabled}, {"location", location}};
}

TEST_F(SeededStartupTest, ListsEveryTextValueAndShortcutWithStateAndAttribution) {
    const std::string tool_text = utf8(tool);
    const std::string big = utf8(root) + "\\bin\\big.exe";
    const std::string user = utf8(user_folder());
    const std::string shared = utf8(shared_folder());
    // The exact source label. The rank check below groups items by this text.
    const std::string hkcu_run = "注册表 · HKCU\\Run";
    const std::vector<Json> expected = {
        item("run|HKCU|Tool|Pipe", "Tool|Pipe", "\"" + tool_text + "\" --tray", hkcu_run, "Pimbel Test Co",
             "mid", false, tool_text),
        item("run|HKCU|Expand", "Expand", "%PIMBEL_STARTUP_BIN%\\big.exe /s", hkcu_run, "Pimbel Test Co",
             "high", true, big),
        item("run|HKCU|Multi", "Multi", tool_text, hkcu_run, "Pimbel Test Co", "mid", true, tool_text),
        item("run|HKCU|Script", "Script", "\"C:\\x\\run.cmd\" /q", hkcu_run, "", "low", true, ""),
        item("run|HKCU|Long", "Long", utf8(long_command()), hkcu_run, "Pimbel Test Co", "mid", false,
             tool_text),
        item("run|HKLM|Both", "Both", utf8(windows_dir) + "\\win30.exe", "注册表 · HKLM\\Run",
             "Microsoft Windows", "mid", true, utf8(windows_dir) + "\\win30.exe"),
        item("run|HKLM|Case", "Case", utf8(windows_dir) + "\\win10.exe", "注册表 · HKLM\\Run",
             "Microsoft Windows", "low", true, utf8(windows_dir) + "\\win10.exe"),
        item("run|HKLM32|Both", "Both", utf8(windows_dir) + "\\win10.exe", "注册表 · HKLM\\Run (32 位)",
             "Microsoft Windows", "low", false, utf8(windows_dir) + "\\win10.exe"),
        item("run|HKLM32|case", "case", utf8(windows_dir) + "\\win10.exe", "注册表 · HKLM\\Run (32 位)",
             "Microsoft Windows", "low", true, utf8(windows_dir) + "\\win10.exe"),
        item("folder|" + user + "\\Tool.lnk", "Tool", tool_text, "启动文件夹（当前用户）", "Pimbel Test Co",
             "mid", false, tool_text),
        item("folder|" + user + "\\Env.lnk", "Env", utf8(windows_dir) + "\\win30.exe",
             "启动文件夹（当前用户）", "Microsoft Windows", "mid", true, utf8(windows_dir) + "\\win30.exe"),
        item("folder|" + user + "\\Garbage.LNK", "Garbage", user + "\\Garbage.LNK", "启动文件夹（当前用户）",
             "", "low", true, ""),
        item("folder|" + shared + "\\Shared.lnk", "Shared", big, "启动文件夹（所有用户）", "Pimbel Test Co",
             "high", true, big),
    };
    const Json listed = result("list_startup");
    ASSERT_TRUE(listed.is_array());
    // Sources keep their order; within a source the system's enumeration order stands.
    const auto rank = [&](const Json& i) {
        for (std::size_t k = 0; k < expected.size(); ++k) {
            if (expected[k]["source"] == i["source"]) {
                return k;
            }
        }
        return expected.size();
    };
    // Ranks that never decrease mean the sources come out grouped and in the expected order. Order
    // within a source is not checked.
    for (std::size_t k = 1; k < listed.size(); ++k) {
        EXPECT_LE(rank(listed[k - 1]), rank(listed[k])) << listed[k].dump();
    }
    // Sorting both dump lists compares the items as multisets, independent of order, and a
    // duplicate or missing item still fails.
    std::vector<std::string> listed_text, expected_text;
    for (const Json& i : listed) {
        listed_text.push_back(i.dump());
    }
    for (const Json& i : expected) {
        expected_text.push_back(i.dump());
    }
    std::sort(listed_text.begin(), listed_text.end());
    std::sort(expected_text.begin(), expected_text.end());
    EXPECT_EQ(listed_text, expected_text);
}

TEST_F(SeededStartupTest, SwitchingWritesExactlyTheTwelveByteRecord) {
    const auto tool_record = [] { return stored(HKEY_CURRENT_USER, approved + L"\\Run", L"Tool|Pipe"); };
    // Enabling writes state 2 followed by eleven zero bytes, so the stamp is zero and nothing of
    // the old record is kept.
    EXPECT_EQ(result("set_startup_enabled", {{"id", "run|HKCU|Tool|Pipe"}, {"enabled", true}}), nullptr);
    ASSERT_TRUE(tool_record());
    EXPECT_EQ(tool_record()->type, static_cast<std::uint32_t>(REG_BINARY));
    EXPECT_EQ(tool_record()->data, (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(items_with_id("run|HKCU|Tool|Pipe").at(0)["enabled"], true);

    // The two readings bracket the write, so the stamp must fall between them.
    const std::uint64_t before = filetime_now();
    EXPECT_EQ(result("set_startup_enabled", {{"id", "run|HKCU|Tool|Pipe"}, {"enabled", false}}), nullptr);
    const std::uint64_t after = filetime_now();
    const Bytes data = tool_record()->data;
    ASSERT_EQ(data.size(), 12u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), (Bytes{3, 0, 0, 0}));
    std::uint64_t stamp = 0;
    // Bytes 4 to 11 are read little-endian, the lowest byte first.
    for (int i = 0; i < 8; ++i) {
        stamp |= std::uint64_t{data[4 + i]} << (8 * i);
    }
    // FILETIME counts 100-ns ticks, and 10000000 ticks are one second. The check requires the
    // stamp to lie a whole number of seconds past that offset.
    EXPECT_EQ((stamp - 116444736000000000ULL) % 10000000, 0u);
    // The stamp is in whole seconds, so it may fall up to one second before the reading taken
    // before the write.
    EXPECT_GE(stamp + 10000000, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(items_with_id("run|HKCU|Tool|Pipe").at(0)["enabled"], false);

    // No HKLM\…\StartupApproved key exists yet: it is created. Each machine key's item has its own
    // id and record; switching one leaves the other's as it was.
    EXPECT_EQ(result("set_startup_enabled", {{"id", "run|HKLM|Both"}, {"enabled", false}}), nullptr);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, approved + L"\\Run", L"Both")->data.at(0), 3);
    // Switching HKLM Both wrote to Run only. The Run32 record still holds what SetUp wrote.
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, approved + L"\\Run32", L"Both")->data, record(0x03));
    EXPECT_EQ(result("set_startup_enabled", {{"id", "run|HKLM32|Both"}, {"enabled", true}}), nullptr);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, approved + L"\\Run32", L"Both")->data,
              (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, approved + L"\\Run", L"Both")->data.at(0), 3);
    EXPECT_EQ(items_with_id("run|HKLM|Both").at(0)["enabled"], false);
    EXPECT_EQ(items_with_id("run|HKLM32|Both").at(0)["enabled"], true);
    // Disabling "case" writes to Run32 under that exact name. No record appears for "Case" in Run.
    EXPECT_EQ(result("set_startup_enabled", {{"id", "run|HKLM32|case"}, {"enabled", false}}), nullptr);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, approved + L"\\Run32", L"case")->data.at(0), 3);
    EXPECT_FALSE(stored(HKEY_LOCAL_MACHINE, approved + L"\\Run", L"Case"));

    // The shortcut is in the all-users folder, so its record goes under HKLM's StartupFolder,
    // named by file name.
    const std::string shared = "folder|" + utf8(shared_folder()) + "\\Shared.lnk";
    EXPECT_EQ(result("set_startup_enabled", {{"id", shared}, {"enabled", false}}), nullptr);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, approved + L"\\StartupFolder", L"Shared.lnk")->data.size(), 12u);
    EXPECT_EQ(items_with_id(shared).at(0)["enabled"], false);
    EXPECT_EQ(result("set_startup_enabled", {{"id", shared}, {"enabled", true}}), nullptr);
    EXPECT_EQ(items_with_id(shared).at(0)["enabled"], true);

    // Ids tried: an unknown name, a missing name, a value that is not listed, a shortcut outside
    // both folders, an empty id, and an HKCU name asked for under HKLM.
    for (const char* id :
         {"run|HKCU|Nope", "run|HKCU", "run|HKCU|Blank", "folder|C:\\x.lnk", "", "run|HKLM|Tool|Pipe"}) {
        EXPECT_EQ(error("set_startup_enabled", {{"id", id}, {"enabled", false}}),
                  "未找到该启动项，请重新扫描")
            << id;
    }
}

TEST_F(SeededStartupTest, RemovingDeletesTheValueOrShortcutAndLeavesTheRecord) {
    EXPECT_EQ(result("remove_startup", {{"id", "run|HKCU|Tool|Pipe"}}), nullptr);
    EXPECT_FALSE(stored(HKEY_CURRENT_USER, run_key, L"Tool|Pipe"));
    // Removal deletes only the Run value. The StartupApproved record stays where it was.
    EXPECT_TRUE(stored(HKEY_CURRENT_USER, approved + L"\\Run", L"Tool|Pipe"));
    EXPECT_TRUE(stored(HKEY_CURRENT_USER, run_key, L"Expand"));
    // A second removal of the same id fails with the not-found text.
    EXPECT_EQ(error("remove_startup", {{"id", "run|HKCU|Tool|Pipe"}}), "未找到该启动项，请重新扫描");

    // Present in both machine keys: each id removes the value of its own key and no other, also
    // when the names differ only in letter case.
    EXPECT_EQ(result("remove_startup", {{"id", "run|HKLM32|Both"}}), nullptr);
    EXPECT_FALSE(stored(HKEY_LOCAL_MACHINE, run_key_32, L"Both"));
    EXPECT_TRUE(stored(HKEY_LOCAL_MACHINE, run_key, L"Both"));
    EXPECT_EQ(error("remove_startup", {{"id", "run|HKLM32|Both"}}), "未找到该启动项，请重新扫描");
    EXPECT_EQ(result("remove_startup", {{"id", "run|HKLM|Both"}}), nullptr);
    EXPECT_FALSE(stored(HKEY_LOCAL_MACHINE, run_key, L"Both"));
    EXPECT_EQ(result("remove_startup", {{"id", "run|HKLM32|case"}}), nullptr);
    EXPECT_FALSE(stored(HKEY_LOCAL_MACHINE, run_key_32, L"case"));
    EXPECT_TRUE(stored(HKEY_LOCAL_MACHINE, run_key, L"Case"));
    // The HKLM value is named "Case", so the lower-case id finds nothing and the value survives.
    EXPECT_EQ(error("remove_startup", {{"id", "run|HKLM|case"}}), "未找到该启动项，请重新扫描");
    EXPECT_TRUE(stored(HKEY_LOCAL_MACHINE, run_key, L"Case"));

    const std::wstring shortcut = user_folder() + L"\\Tool.lnk";
    EXPECT_EQ(result("remove_startup", {{"id", "folder|" + utf8(shortcut)}}), nullptr);
    // Only the removed shortcut goes. Another file in the same folder stays.
    EXPECT_FALSE(exists(shortcut));
    EXPECT_TRUE(exists(user_folder() + L"\\Garbage.LNK"));

    // Neither "folder|" with no path nor an id without a known prefix finds anything.
    for (const char* id : {"run|HKCU|Nope", "folder|", "whatever"}) {
        EXPECT_EQ(error("remove_startup", {{"id", id}}), "未找到该启动项，请重新扫描") << id;
    }
}

TEST_F(StartupCommandsTest, RemovalNeverDeletesThroughARegistryLink) {
    // The user's Run key is a link to a key that belongs to something else.
    const std::wstring elsewhere = L"Software\\PimbelStartupSentinel";
    // Deleted first so a key left by an earlier run cannot add values.
    delete_key_tree(HKEY_CURRENT_USER, elsewhere);
    set_string(HKEY_CURRENT_USER, elsewhere, L"Linked", root + L"\\bin\\tool.exe");
    // Sentinels captures the key behind the link, and expect_intact checks it afterwards.
    Sentinels sentinels;
    sentinels.key(HKEY_CURRENT_USER, elsewhere);
    make_registry_link(HKEY_CURRENT_USER, run_key, HKEY_CURRENT_USER, elsewhere);

    // Listing reads through the link, so the linked value shows up as an HKCU item.
    ASSERT_EQ(items_with_id("run|HKCU|Linked").size(), 1u);
    // The error names the Run key itself as the link.
    EXPECT_EQ(error("remove_startup", {{"id", "run|HKCU|Linked"}}),
              "「HKEY_CURRENT_USER\\" + utf8(run_key) + "」是注册表链接，已拒绝操作");
    sentinels.expect_intact();
    // Cleaned up here because clear_registry knows nothing of the sentinel key.
    remove_registry_link(HKEY_CURRENT_USER, run_key);
    delete_key_tree(HKEY_CURRENT_USER, elsewhere);
}

TEST_F(StartupCommandsTest, OpenLocationSelectsAnExistingFullPathOnly) {
    // Paths tried: an empty one, bare file names, a missing file, and a path with no drive. Each
    // gets the same not-found text.
    for (const char* path :
         {"", "rundll32.exe", "notepad.exe", "C:\\pimbel-startup\\gone.exe", "\\windows\\notepad.exe"}) {
        EXPECT_EQ(error("open_startup_location", {{"path", path}}), "目标文件不存在") << path;
    }
    const std::wstring target = root + L"\\bin\\my tool.exe";
    write_file(target, "x");
    // Calls the command directly with a recording launcher, so nothing is started and the launch
    // can be checked.
    RecordingLauncher launcher;
    EXPECT_EQ(startup::open_startup_location(utf8(target), launcher), nullptr);
    EXPECT_EQ(launcher.applications, std::vector<std::string>{"C:\\windows\\explorer.exe"});
    // The target contains a space, so the whole "/select,<path>" argument is quoted.
    EXPECT_EQ(launcher.started,
              std::vector<std::string>{"C:\\windows\\explorer.exe \"/select," + utf8(target) + "\""});
}

} // namespace
} // namespace pimbel::testing
