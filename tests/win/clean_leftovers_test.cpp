// clean_leftovers through the devhost on real folders, files, links and registry keys: what the rules
// allow goes with the right size, everything else gets its own error, and every sentinel next to a
// target stays intact byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "store/store_files.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/sentinels.h"

namespace pimbel::testing {
namespace {

using core::Json;

// These paths are read from the environment once, when the program loads. The targets lie under
// ProgramData and APPDATA. outside is a folder beyond every allowed root, so only a link can lead
// into it.
const std::wstring data_root = wide_env("ProgramData");
const std::wstring base = data_root + L"\\PimbelCleanTest";
const std::wstring vendor = base + L"\\Vendor";
const std::wstring roaming = wide_env("APPDATA") + L"\\PimbelCleanTest";
const std::wstring outside = L"C:\\pimbel-clean-sentinel";
const std::wstring hkcu_base = L"Software\\PimbelCleanTest";
const std::wstring hklm_base = L"SOFTWARE\\PimbelCleanTest";

// Filesystem item ids are "fs|" plus the UTF-8 path. Registry ids are written out by hand in the
// form "reg|HIVE|subkey".
std::string fs(const std::wstring& path) {
    return "fs|" + utf8(path);
}

// Holds one expected result for each requested id, in request order. freedKb defaults to 0, so
// failing items and registry items leave it out.
struct Expected {
    std::string id;
    std::string path;
    bool ok;
    std::string error; // compared whole, or by its prefix when it ends in a system error text
    std::uint64_t freedKb = 0;
};

class CleanLeftoversTest : public ::testing::Test {
protected:
    // TearDown runs first as well, so each test starts without trees or keys left from an earlier
    // run.
    void SetUp() override {
        require_wine();
        TearDown();
        // Default settings: every deletion here goes into the quarantine and reads the same.
        ASSERT_TRUE(store::save_settings_file(store::Settings{}).ok());
        // keep.txt sits right beside the targets. App2 begins with the same letters as the App
        // target, so it catches a deletion that matches by name prefix.
        sentinels.file(vendor + L"\\keep.txt", "the vendor's own file");
        sentinels.file(vendor + L"\\App2\\keep.txt", "a sibling whose name begins the same");
        sentinels.file(outside + L"\\data\\precious.txt", "reached only through a link");
        // The (pointer, length) constructor keeps all three bytes, including the leading NUL. A
        // plain string literal would stop at it.
        sentinels.file(outside + L"\\data\\sub\\deep.bin", std::string("\0\1\2", 3));
        sentinels.file(roaming + L"\\Other\\keep.txt", "next to the roaming target");
        // These sibling keys are the registry sentinels. Lower sits where the lower-case-tag id
        // would point, Classes and Software\Microsoft\PimbelCleanTest sit where refused ids point,
        // and AppSibling sits next to the App key.
        for (const std::wstring& key :
             {hkcu_base + L"\\AppSibling", hkcu_base + L"\\Lower", hkcu_base + L"\\Classes",
              std::wstring(L"Software\\Microsoft\\PimbelCleanTest")}) {
            sentinels.key(HKEY_CURRENT_USER, key);
        }
        // SYSTEM\PimbelCleanTest is what the SYSTEM refusal targets. Its survival is checked by
        // expect_intact.
        for (const std::wstring& key : {hklm_base + L"\\Lower", std::wstring(L"SYSTEM\\PimbelCleanTest")}) {
            sentinels.key(HKEY_LOCAL_MACHINE, key);
        }
    }
    // This removes every tree and key any test here creates, including the WOW6432Node key that
    // only the registry test writes.
    void TearDown() override {
        remove_test_tree(base);
        remove_test_tree(roaming);
        remove_test_tree(outside);
        delete_key_tree(HKEY_CURRENT_USER, hkcu_base);
        delete_key_tree(HKEY_CURRENT_USER, L"Software\\Microsoft\\PimbelCleanTest");
        delete_key_tree(HKEY_LOCAL_MACHINE, hklm_base);
        delete_key_tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\PimbelCleanTest");
        delete_key_tree(HKEY_LOCAL_MACHINE, L"SYSTEM\\PimbelCleanTest");
    }

    // Sends one clean_leftovers request through the devhost and returns its result array.
    // permanent defaults to false, so with the default settings saved in SetUp each deletion goes
    // into the quarantine.
    Json clean(const std::vector<std::string>& ids, bool permanent = false) {
        return client.result("clean_leftovers", {{"ids", ids}, {"permanent", permanent}});
    }

    // Sends all ids in one request, so results are matched to expectations by position alone.
    void expect_results(const std::vector<Expected>& expected) {
        std::vector<std::string> ids;
        for (const Expected& e : expected) {
            ids.push_back(e.id);
        }
        const Json results = clean(ids);
        ASSERT_EQ(results.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Expected& e = expected[i];
            const Json& r = results[i];
            // The key order of each result object is compared exactly. Adding or reordering a
            // field therefore fails every case. The values of quarantineId and permanentOnly are
            // not checked.
            const std::vector<std::string> keys = {"id",      "path",         "ok",           "error",
                                                   "freedKb", "quarantineId", "permanentOnly"};
            std::vector<std::string> order;
            for (const auto& item : r.items()) {
                order.push_back(item.key());
            }
            EXPECT_EQ(order, keys);
            EXPECT_EQ(r["id"], e.id);
            EXPECT_EQ(r["path"], e.path) << e.id;
            EXPECT_EQ(r["ok"], e.ok) << e.id;
            const std::string error = r["error"].get<std::string>();
            // An expected error ending in the full-width colon is only a prefix, because system
            // error text follows it. The actual text must start with the prefix and end with ")".
            if (e.error.ends_with("：")) {
                EXPECT_TRUE(error.starts_with(e.error) && error.ends_with(")")) << e.id << ": " << error;
            } else {
                EXPECT_EQ(error, e.error) << e.id;
            }
            EXPECT_EQ(r["freedKb"], e.freedKb) << e.id;
        }
    }

    // Records the sentinel files and keys made in SetUp. expect_intact compares them byte for byte
    // at the end of each test.
    Sentinels sentinels;
    DevhostClient client;
};

// The sizes read as whole kilobytes rounded down. For example, App holds 3000 + 2048 + 100 = 5148
// bytes and gives 5. A single file of 100 or 0 bytes still counts as 1, while an empty folder
// counts as 0.
TEST_F(CleanLeftoversTest, DeletesFoldersAndFilesUnderTheAllowedRootsWithTheirSizes) {
    make_dirs(vendor + L"\\App\\sub\\deeper");
    write_file(vendor + L"\\App\\a.bin", std::string(3000, 'a'));
    write_file(vendor + L"\\App\\sub\\b.bin", std::string(2048, 'b'));
    write_file(vendor + L"\\App\\sub\\deeper\\c.txt", std::string(100, 'c'));
    make_dirs(vendor + L"\\Empty");
    write_file(vendor + L"\\hundred.txt", std::string(100, 'h'));
    write_file(vendor + L"\\empty.txt", "");
    // 5 * 1024 + 1023 = 6143 bytes, one byte short of 6 KB, so 5 is expected.
    write_file(vendor + L"\\big.bin", std::string(5 * 1024 + 1023, 'x'));
    make_dirs(roaming + L"\\App");
    write_file(roaming + L"\\App\\settings.ini", std::string(4096, 's'));

    // The roaming id ends in a backslash and is accepted as given, and its path is echoed with the
    // backslash. The repeated App id comes after its own deletion, so it gets the same error as a
    // path that never existed.
    expect_results({
        {fs(vendor + L"\\App"), utf8(vendor + L"\\App"), true, "", 5}, // 5148 bytes
        {fs(vendor + L"\\Empty"), utf8(vendor + L"\\Empty"), true, "", 0},
        {fs(vendor + L"\\hundred.txt"), utf8(vendor + L"\\hundred.txt"), true, "", 1},
        {fs(vendor + L"\\empty.txt"), utf8(vendor + L"\\empty.txt"), true, "", 1},
        {fs(vendor + L"\\big.bin"), utf8(vendor + L"\\big.bin"), true, "", 5},
        {fs(roaming + L"\\App\\"), utf8(roaming + L"\\App\\"), true, "", 4},
        // The same id again, and a path that never was.
        {fs(vendor + L"\\App"), utf8(vendor + L"\\App"), false, "路径已不存在"},
        {fs(vendor + L"\\Never"), utf8(vendor + L"\\Never"), false, "路径已不存在"},
    });
    // Only the targets must be gone. The vendor folder itself, keep.txt and App2 are covered by
    // the sentinels.
    for (const wchar_t* gone : {L"\\App", L"\\Empty", L"\\hundred.txt", L"\\empty.txt", L"\\big.bin"}) {
        EXPECT_FALSE(exists(vendor + gone)) << utf8(gone);
    }
    EXPECT_FALSE(exists(roaming + L"\\App"));
    sentinels.expect_intact();
}

TEST_F(CleanLeftoversTest, RefusesEverythingOutsideThePolicy) {
    make_dirs(vendor + L"\\Links");
    // The link lies inside an allowed root but leads to C:\windows. It must be refused with the
    // same text as C:\windows itself.
    make_symlink(vendor + L"\\Links\\windows", L"C:\\windows");
    const std::wstring profile = wide_env("USERPROFILE");
    const std::string windows = "「windows」属于系统/共享目录，已拒绝操作";
    expect_results({
        {"fs|C:\\", "C:\\", false, "拒绝操作驱动器根目录"},
        {"fs|C:\\windows", "C:\\windows", false, windows},
        {"fs|C:\\windows\\system32\\drivers\\etc", "C:\\windows\\system32\\drivers\\etc", false,
         "「windows」属于系统目录，已拒绝操作"},
        {fs(data_root + L"\\..\\windows"), utf8(data_root + L"\\..\\windows"), false, windows},
        {"fs|\\\\?\\C:\\windows", "\\\\?\\C:\\windows", false, windows},
        {fs(vendor + L"\\Links\\windows"), utf8(vendor + L"\\Links\\windows"), false, windows},
        {fs(data_root), utf8(data_root), false, "「ProgramData」属于系统/共享目录，已拒绝操作"},
        {fs(wide_env("ProgramFiles")), utf8(wide_env("ProgramFiles")), false,
         "「Program Files」属于系统/共享目录，已拒绝操作"},
        {fs(wide_env("APPDATA")), utf8(wide_env("APPDATA")), false,
         "「Roaming」属于系统/共享目录，已拒绝操作"},
        {fs(wide_env("LOCALAPPDATA")), utf8(wide_env("LOCALAPPDATA")), false,
         "「Local」属于系统/共享目录，已拒绝操作"},
        {fs(profile), utf8(profile), false, "「users」下的用户目录不在允许范围内，已拒绝操作"},
    });
    // Refusal leaves everything in place, the link included.
    EXPECT_TRUE(exists(L"C:\\windows\\system32\\drivers\\etc"));
    EXPECT_TRUE(exists(profile));
    EXPECT_TRUE(exists(vendor + L"\\Links\\windows"));
    sentinels.expect_intact();
}

TEST_F(CleanLeftoversTest, ALinkInsideALeftoverIsNeverFollowed) {
    make_dirs(vendor + L"\\Linked");
    write_file(vendor + L"\\Linked\\own.txt", "the leftover's own file");
    // The link leads to outside\data, where the precious and deep sentinels live.
    make_symlink(vendor + L"\\Linked\\data", outside + L"\\data");

    // Deleted for good: moved into the quarantine, the folder would take the link along, untouched.
    const Json results = clean({fs(vendor + L"\\Linked")}, true);
    ASSERT_EQ(results.size(), 1u);
    // Wine cannot remove a link as itself: it stays, the leftover's own file goes, and the item says why.
    EXPECT_EQ(results[0]["ok"], false);
    // The failure text is the delete-failure prefix followed by the system text for
    // ERROR_NOT_SUPPORTED. freedKb is expected to be 0 even though own.txt goes.
    EXPECT_EQ(results[0]["error"], "删除失败：" + platform::system_error_text(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(results[0]["freedKb"], 0);
    EXPECT_FALSE(exists(vendor + L"\\Linked\\own.txt"));
    // The link survives, and expect_intact shows that nothing behind it was touched.
    EXPECT_TRUE(exists(vendor + L"\\Linked\\data"));
    sentinels.expect_intact();
}

TEST_F(CleanLeftoversTest, DeletesRegistryKeysOnlyWhereTheRulesAllow) {
    // App has a nested Sub\Deeper to check that the whole tree goes. Emptied has a Child for the
    // trailing-backslash case.
    for (const std::wstring& key : {hkcu_base + L"\\App", hkcu_base + L"\\App\\Sub\\Deeper",
                                    hkcu_base + L"\\Emptied", hkcu_base + L"\\Emptied\\Child"}) {
        set_string(HKEY_CURRENT_USER, key, L"Value", L"x");
    }
    // This value sits on the parent of App and must survive App's deletion.
    set_string(HKEY_CURRENT_USER, hkcu_base, L"Keep", L"the parent's own value");
    set_string(HKEY_LOCAL_MACHINE, hklm_base + L"\\Machine\\Sub", L"Value", L"x");
    set_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\PimbelCleanTest\\App", L"Value", L"x");

    const std::string cu = "HKEY_CURRENT_USER\\Software\\PimbelCleanTest";
    const std::string lm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\PimbelCleanTest";
    // Result paths spell out the full hive name before the subkey. An unrecognised id echoes the
    // id itself as its path. The second App id runs after the first removed the key, so it fails
    // with the delete-failure prefix.
    expect_results({
        {"reg|HKCU|Software\\PimbelCleanTest\\App", cu + "\\App", true, ""},
        {"reg|HKCU|Software\\PimbelCleanTest\\Emptied\\", cu + "\\Emptied\\", true, ""},
        {"reg|HKLM|SOFTWARE\\PimbelCleanTest\\Machine", lm + "\\Machine", true, ""},
        {"reg|HKLM|SOFTWARE\\WOW6432Node\\PimbelCleanTest\\App",
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\PimbelCleanTest\\App", true, ""},
        // A lower-case tag names neither hive: both keys of that name stay.
        {"reg|hkcu|Software\\PimbelCleanTest\\Lower", "reg|hkcu|Software\\PimbelCleanTest\\Lower", false,
         "无法识别的清理项"},
        {"reg|HKCU|Software", "HKEY_CURRENT_USER\\Software", false, "拒绝删除 Software 根本身"},
        {"reg|HKLM|SOFTWARE\\WOW6432Node", "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node", false,
         "拒绝删除 Software 根本身"},
        {"reg|HKLM|SYSTEM\\PimbelCleanTest", "HKEY_LOCAL_MACHINE\\SYSTEM\\PimbelCleanTest", false,
         "只允许清理 Software 之下的键"},
        {"reg|HKCU|Software\\Microsoft\\PimbelCleanTest",
         "HKEY_CURRENT_USER\\Software\\Microsoft\\PimbelCleanTest", false,
         "「microsoft」属于系统关键项，已拒绝删除"},
        {"reg|HKCU|Software\\PimbelCleanTest\\Classes", cu + "\\Classes", false,
         "「classes」属于系统关键项，已拒绝删除"},
        {"reg|HKCU|Software\\PimbelCleanTest\\Missing\\Leaf", cu + "\\Missing\\Leaf", false,
         "无法打开父键："},
        {"reg|HKCU|Software\\PimbelCleanTest\\App", cu + "\\App", false, "删除失败："},
    });
    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, hkcu_base + L"\\App"), "(missing)");
    const platform::unique_hkey parent = platform::open_key(HKEY_CURRENT_USER, hkcu_base);
    EXPECT_EQ(platform::read_string_value(parent.get(), L"Keep"), "the parent's own value");
    // The trailing-backslash id succeeds, yet Emptied still exists afterwards, empty of its value
    // and of Child.
    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, hkcu_base + L"\\Emptied"),
              "[Software\\PimbelCleanTest\\Emptied]\n");
    EXPECT_EQ(key_snapshot(HKEY_LOCAL_MACHINE, hklm_base + L"\\Machine"), "(missing)");
    EXPECT_EQ(key_snapshot(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\PimbelCleanTest\\App"), "(missing)");
    sentinels.expect_intact();
}

TEST_F(CleanLeftoversTest, MalformedIdsAndPathsEachGetTheirOwnError) {
    make_dirs(vendor + L"\\Dots");
    write_file(vendor + L"\\stream.txt", "stream");
    // Indices matter below. 0–6 are malformed tags or prefixes, 7 and 8 carry an embedded NUL,
    // 9–11 are device names, 12 is a stream name, 13 has trailing dots and spaces, 14–16 are UNC,
    // GLOBALROOT and device paths, and 17 is 40000 characters long.
    const std::vector<std::string> ids = {
        "",
        "fs",
        "reg",
        "abc|x",
        "reg|HKCU ",
        "reg|",
        "FS|C:\\x",
        fs(vendor) + std::string("\0App", 4),
        "reg|HKCU|Software\\PimbelCleanTest" + std::string(1, '\0') + "\\AppSibling",
        "fs|CON",
        "fs|NUL",
        fs(vendor + L"\\NUL"),
        fs(vendor + L"\\stream.txt::$DATA"),
        fs(vendor + L"\\Dots. . ."),
        "fs|\\\\pimbel-no-server\\share\\App",
        "fs|\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\windows",
        "fs|\\\\.\\C:",
        fs(vendor + L"\\" + std::wstring(40000, L'a')),
    };
    const Json results = clean(ids);
    ASSERT_EQ(results.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(results[i]["id"], ids[i]);
        // Every failing item must carry some error text. Exact texts are only checked for the
        // indices below.
        if (results[i]["ok"] != true) {
            EXPECT_FALSE(results[i]["error"].get<std::string>().empty()) << i;
            continue;
        }
        // Only names the system reads as another allowed leftover may go, and then they are gone.
        EXPECT_TRUE(i == 12 || i == 13) << i << ": " << results[i].dump();
    }
    // Ids 0–6 and 8 all get the unrecognised-item error.
    for (const std::size_t i : {0, 1, 2, 3, 4, 5, 6, 8}) {
        EXPECT_EQ(results[i]["error"], "无法识别的清理项") << i;
        // Id 8's path is rebuilt from the text after its 9-character "reg|HKCU|" prefix, so the
        // NUL and AppSibling stay in the echoed path.
        EXPECT_EQ(results[i]["path"], i == 8 ? "HKEY_CURRENT_USER\\" + ids[i].substr(9) : ids[i]) << i;
    }
    EXPECT_EQ(results[7]["error"], "路径已不存在");
    // Ties the reported result to the effect: ok must be true exactly when the file is really
    // gone.
    EXPECT_EQ(results[12]["ok"] == true, !exists(vendor + L"\\stream.txt"));
    EXPECT_EQ(results[13]["ok"] == true, !exists(vendor + L"\\Dots"));
    sentinels.expect_intact();
}

TEST_F(CleanLeftoversTest, TenThousandIdsGetOneResultEachInOrder) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10000; ++i) {
        // The ids cycle through three kinds. For example, i = 0 is a missing fs path, i = 1 is
        // "item 1" (unrecognised), and i = 2 is SYSTEM\2, which is refused. The error expected
        // below follows the same i % 3.
        ids.push_back(i % 3 == 0   ? fs(vendor + L"\\gone" + std::to_wstring(i))
                      : i % 3 == 1 ? "item " + std::to_string(i)
                                   : "reg|HKLM|SYSTEM\\" + std::to_string(i));
    }
    const Json results = clean(ids);
    ASSERT_EQ(results.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // ASSERT stops at the first mismatch, so one fault in order does not report thousands of
        // failures.
        ASSERT_EQ(results[i]["id"], ids[i]);
        ASSERT_EQ(results[i]["error"], i % 3 == 0   ? "路径已不存在"
                                       : i % 3 == 1 ? "无法识别的清理项"
                                                    : "只允许清理 Software 之下的键");
    }
    sentinels.expect_intact();
}

} // namespace
} // namespace pimbel::testing
