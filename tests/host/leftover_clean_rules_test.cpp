/*
 * Checks how clean ids are sorted into refused, file-system and registry targets, and how clean
 * results are written as JSON. The first test walks a table of ids. Each Case gives the expected
 * kind, display path and error, and for registry targets also the hive and the split of the key
 * into parent and leaf. The second test dumps three results as one compact JSON array and compares
 * the whole text, which fixes key order, number width and escaping.
 */
#include "core/json_array.h"
#include "leftover/clean_result.h"
#include "leftover/clean_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::leftover {
namespace {

using Kind = CleanTargetKind;

// Ids take the form fs|path or reg|HIVE|key, and only the first two pipes split them, so a later
// pipe stays in the key. For registry ids the path is the long hive name, a backslash and the key
// verbatim: reg|HKLM|SOFTWARE\Vendor|App\Sub gives parent SOFTWARE\Vendor|App and leaf Sub.
TEST(CleanIds, ClassifyEveryFormWithItsPathAndError) {
    // Rows leave error empty and parent and leaf unset where they are not compared; hive defaults
    // to local_machine, so every current_user row must name its hive.
    struct Case {
        std::string id;
        Kind kind;
        std::string path;
        std::string error = {};
        RegistryHive hive = RegistryHive::local_machine;
        std::string parent = {};
        std::string leaf = {};
    };
    // Built with an explicit length so the embedded NUL is kept. It is refused as unrecognised,
    // yet its expected path is still the HKEY_CURRENT_USER prefix plus the text after the nine
    // characters of reg|HKCU|.
    const std::string nul_key("reg|HKCU|Software\\Ven\0dor\\App", 30);
    // Empty key segments do not count. A missing key part, as in reg|HKCU, is judged as an empty
    // key below no Software tree. Leading, doubled or trailing backslashes around Software still
    // leave the root itself, which has its own message. Refused rows still carry a path for
    // display.
    const std::vector<Case> cases = {
        // Not recognised: the path is the id itself.
        {"fs", Kind::refused, "fs", "无法识别的清理项"},
        {"reg", Kind::refused, "reg", "无法识别的清理项"},
        {"", Kind::refused, "", "无法识别的清理项"},
        {"abc|x", Kind::refused, "abc|x", "无法识别的清理项"},
        {"FS|C:\\x", Kind::refused, "FS|C:\\x", "无法识别的清理项"},
        {"re", Kind::refused, "re", "无法识别的清理项"},
        // A hive tag other than exactly HKCU or HKLM names no hive at all.
        {"reg|hkcu|Software\\Vendor\\App", Kind::refused, "reg|hkcu|Software\\Vendor\\App",
         "无法识别的清理项"},
        {"reg||Software\\Vendor\\App", Kind::refused, "reg||Software\\Vendor\\App", "无法识别的清理项"},
        {"reg|HKCR|Software\\Vendor\\App", Kind::refused, "reg|HKCR|Software\\Vendor\\App",
         "无法识别的清理项"},
        {"reg|", Kind::refused, "reg|", "无法识别的清理项"},
        {"reg|HKCU ", Kind::refused, "reg|HKCU ", "无法识别的清理项"},
        {nul_key, Kind::refused, "HKEY_CURRENT_USER\\" + nul_key.substr(9), "无法识别的清理项"},
        // File-system ids carry their path on; the policy judges it later.
        {"fs|", Kind::file_system, ""},
        {"fs|C:\\Program Files (x86)\\Vendor\\App", Kind::file_system,
         "C:\\Program Files (x86)\\Vendor\\App"},
        {"fs|reg|x", Kind::file_system, "reg|x"},
        // Only keys strictly below a Software tree.
        {"reg|HKCU", Kind::refused, "HKEY_CURRENT_USER\\", "只允许清理 Software 之下的键"},
        {"reg|HKLM|", Kind::refused, "HKEY_LOCAL_MACHINE\\", "只允许清理 Software 之下的键"},
        {"reg|HKLM|SYSTEM\\Foo", Kind::refused, "HKEY_LOCAL_MACHINE\\SYSTEM\\Foo",
         "只允许清理 Software 之下的键"},
        {"reg|HKCU|Softwares\\Foo", Kind::refused, "HKEY_CURRENT_USER\\Softwares\\Foo",
         "只允许清理 Software 之下的键"},
        {"reg|HKCU|Software", Kind::refused, "HKEY_CURRENT_USER\\Software", "拒绝删除 Software 根本身"},
        {"reg|HKCU|\\\\Software\\\\", Kind::refused, "HKEY_CURRENT_USER\\\\\\Software\\\\",
         "拒绝删除 Software 根本身"},
        {"reg|HKLM|SOFTWARE\\WOW6432Node", Kind::refused, "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node",
         "拒绝删除 Software 根本身"},
        {"reg|HKLM|SOFTWARE\\WOW6432Node\\", Kind::refused, "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\",
         "拒绝删除 Software 根本身"},
        // Every segment below the tree is tested, the last one included.
        {"reg|HKCU|Software\\Microsoft\\Foo", Kind::refused, "HKEY_CURRENT_USER\\Software\\Microsoft\\Foo",
         "「microsoft」属于系统关键项，已拒绝删除"},
        {"reg|HKCU|Software\\Vendor\\Classes", Kind::refused, "HKEY_CURRENT_USER\\Software\\Vendor\\Classes",
         "「classes」属于系统关键项，已拒绝删除"},
        {"reg|HKLM|Software\\WOW6432Node\\Vendor\\WOW6432Node", Kind::refused,
         "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Vendor\\WOW6432Node",
         "「wow6432node」属于系统关键项，已拒绝删除"},
        {"reg|HKCU|Software\\PimbelUninstaller", Kind::refused,
         "HKEY_CURRENT_USER\\Software\\PimbelUninstaller", "「pimbeluninstaller」属于系统关键项，已拒绝删除"},
        // The skip names are compared lower-cased but not normalised.
        {"reg|HKCU|Software\\Windows NT\\x", Kind::registry, "HKEY_CURRENT_USER\\Software\\Windows NT\\x", "",
         RegistryHive::current_user, "Software\\Windows NT", "x"},
        // A parent is needed: the last backslash may not be the first character.
        {"reg|HKCU|\\Software\\Vendor", Kind::registry, "HKEY_CURRENT_USER\\\\Software\\Vendor", "",
         RegistryHive::current_user, "\\Software", "Vendor"},
        {"reg|HKCU|Software\\Vendor\\App", Kind::registry, "HKEY_CURRENT_USER\\Software\\Vendor\\App", "",
         RegistryHive::current_user, "Software\\Vendor", "App"},
        {"reg|HKLM|SOFTWARE\\Vendor|App\\Sub", Kind::registry,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor|App\\Sub", "", RegistryHive::local_machine,
         "SOFTWARE\\Vendor|App", "Sub"},
        {"reg|HKLM|SOFTWARE\\WOW6432Node\\Vendor", Kind::registry,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor", "", RegistryHive::local_machine,
         "SOFTWARE\\WOW6432Node", "Vendor"},
        // A trailing backslash empties the key and keeps it.
        {"reg|HKCU|Software\\Vendor\\App\\", Kind::registry, "HKEY_CURRENT_USER\\Software\\Vendor\\App\\", "",
         RegistryHive::current_user, "Software\\Vendor\\App", ""},
        {"reg|HKCU|Software\\腾讯\\QQ音乐", Kind::registry, "HKEY_CURRENT_USER\\Software\\腾讯\\QQ音乐", "",
         RegistryHive::current_user, "Software\\腾讯", "QQ音乐"},
    };
    // Kind, path and error are compared for every row, and each failure is tagged with its id so
    // the row can be found in the table.
    for (const Case& c : cases) {
        const CleanTarget target = classify_clean_id(c.id);
        EXPECT_EQ(target.kind, c.kind) << c.id;
        EXPECT_EQ(target.path, c.path) << c.id;
        EXPECT_EQ(target.error, c.error) << c.id;
        // Hive, parent and leaf are compared only for registry targets; for the other kinds the
        // Case defaults are never checked.
        if (c.kind == Kind::registry) {
            EXPECT_EQ(target.hive, c.hive) << c.id;
            EXPECT_EQ(target.parent, c.parent) << c.id;
            EXPECT_EQ(target.leaf, c.leaf) << c.id;
        }
    }
}

TEST(CleanResultJson, KeepsKeyOrderAndAnEmptyErrorOnSuccess) {
    // Fields are positional: id, path, ok, error, freed size, quarantine id, permanent-only flag.
    // The JSON keys must come out in that same order.
    const std::vector<CleanResult> results = {
        {"fs|C:\\App", "C:\\App", true, "", 18446744073709551615ull, "20261217T020304Z-0001", false},
        {"x", "x", false, "无法识别的清理项", 0, "", false},
        {"fs|\\\\server\\share\\App", "\\\\server\\share\\App", false, "隔", 0, "", true},
    };
    // The first size is the largest std::uint64_t and must print as that exact integer.
    // Backslashes in ids and paths come out doubled, non-ASCII error text is written unescaped,
    // and an empty error stays an empty string instead of being dropped.
    EXPECT_EQ(core::dump_compact(core::json_array(results)),
              R"([{"id":"fs|C:\\App","path":"C:\\App","ok":true,"error":"","freedKb":18446744073709551615,)"
              R"("quarantineId":"20261217T020304Z-0001","permanentOnly":false},)"
              R"({"id":"x","path":"x","ok":false,"error":"无法识别的清理项","freedKb":0,"quarantineId":"",)"
              R"("permanentOnly":false},)"
              R"({"id":"fs|\\\\server\\share\\App","path":"\\\\server\\share\\App","ok":false,"error":"隔",)"
              R"("freedKb":0,"quarantineId":"","permanentOnly":true}])");
}

} // namespace
} // namespace pimbel::leftover
