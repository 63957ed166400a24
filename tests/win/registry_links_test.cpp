// Registry symbolic links inside and above the keys the product deletes or scans: leftover cleaning
// and forced removal delete a link as the link and refuse a key reached through one, and the leftover
// scan neither reports nor counts what lies behind a link. The keys the links point at are sentinels,
// checked value by value after every call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "leftover/live_registry.h"
#include "leftover/registry_leftovers.h"
#include "platform/registry.h"
#include "platform/wide.h"
#include "support/devhost_client.h"
#include "support/registry_links.h"
#include "support/sandbox.h"
#include "support/sentinels.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

const std::wstring vendor_key = L"Software\\Zorvex";
const std::wstring item = vendor_key + L"\\Quillo";
const std::wstring sentinel = L"Software\\Sentinel Keep";
const std::wstring machine_sentinel = L"SOFTWARE\\Sentinel Keep";
// Below a vendor the scan never searches, so only a walk through a link could find its Quillo key.
const std::wstring scan_sentinel = L"Software\\Microsoft\\Zorvex Sentinel";
const std::wstring scan_vendor = L"Software\\Zorvexlink";
const std::wstring vendor_link = L"Software\\QuillovendorLink";
const std::wstring wow_uninstall_parent = L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion";
const std::wstring moved_uninstall = L"Software\\Zorvex Moved Uninstall";

// Every link a test may make, removed as a link before the trees around it are deleted by name.
const std::vector<std::pair<HKEY, std::wstring>> links = {
    {HKEY_CURRENT_USER, item + L"\\Cfg"},
    {HKEY_CURRENT_USER, item + L"\\Sub\\ToMachine"},
    {HKEY_CURRENT_USER, vendor_key + L"\\Direct"},
    {HKEY_CURRENT_USER, vendor_key + L"\\Holder\\Cfg"},
    {HKEY_CURRENT_USER, vendor_key + L"\\Via"},
    {HKEY_CURRENT_USER, scan_vendor + L"\\Quillo\\Cfg"},
    {HKEY_CURRENT_USER, scan_vendor + L"\\QuilloLink"},
    {HKEY_CURRENT_USER, vendor_link},
    {HKEY_CURRENT_USER, wow_uninstall_parent + L"\\Uninstall"},
    {HKEY_CURRENT_USER, uninstall_native + L"\\QuilloApp\\Cfg"},
};

class RegistryLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        TearDown();
        sentinels.key(HKEY_CURRENT_USER, sentinel);
        set_string(HKEY_CURRENT_USER, scan_sentinel + L"\\Quillo", L"Name", L"reached only through a link");
        sentinels.key(HKEY_CURRENT_USER, scan_sentinel);
        sentinels.key(HKEY_LOCAL_MACHINE, machine_sentinel);
    }
    void TearDown() override {
        for (const auto& [root, path] : links) {
            remove_registry_link(root, path);
        }
        for (const std::wstring& key : {vendor_key, scan_vendor, sentinel, scan_sentinel, moved_uninstall}) {
            delete_key_tree(HKEY_CURRENT_USER, key);
        }
        delete_key_tree(HKEY_LOCAL_MACHINE, machine_sentinel);
        clear_uninstall_keys();
    }

    Sentinels sentinels;
    DevhostClient client;
};

TEST_F(RegistryLinksTest, CleaningDeletesLinksAsLinksAndRefusesKeysReachedThroughOne) {
    set_string(HKEY_CURRENT_USER, item, L"Value", L"the leftover's own value");
    set_string(HKEY_CURRENT_USER, item + L"\\Sub\\Deeper", L"Value", L"x");
    make_registry_link(HKEY_CURRENT_USER, item + L"\\Cfg", HKEY_CURRENT_USER, sentinel);
    make_registry_link(HKEY_CURRENT_USER, item + L"\\Sub\\ToMachine", HKEY_LOCAL_MACHINE, machine_sentinel);
    make_registry_link(HKEY_CURRENT_USER, vendor_key + L"\\Direct", HKEY_CURRENT_USER, sentinel);
    set_string(HKEY_CURRENT_USER, vendor_key + L"\\Holder", L"Value", L"x");
    make_registry_link(HKEY_CURRENT_USER, vendor_key + L"\\Holder\\Cfg", HKEY_CURRENT_USER, sentinel);
    make_registry_link(HKEY_CURRENT_USER, vendor_key + L"\\Via", HKEY_CURRENT_USER, sentinel);

    const std::string via_refusal = "「HKEY_CURRENT_USER\\Software\\Zorvex\\Via」是注册表链接，已拒绝操作";
    struct Expected {
        std::string id;
        bool ok;
        std::string error;
    };
    const std::vector<Expected> expected = {
        {"reg|HKCU|Software\\Zorvex\\Quillo", true, ""},
        {"reg|HKCU|Software\\Zorvex\\Direct", true, ""}, // the item is a link: only the link goes
        {"reg|HKCU|Software\\Zorvex\\Holder\\", true, ""},
        {"reg|HKCU|Software\\Zorvex\\Via\\Inner", false, via_refusal},
        {"reg|HKCU|Software\\Zorvex\\Via\\", false, via_refusal},
    };
    std::vector<std::string> ids;
    for (const Expected& e : expected) {
        ids.push_back(e.id);
    }
    const Json results = client.result("clean_leftovers", {{"ids", ids}});
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i]["ok"], expected[i].ok) << expected[i].id;
        EXPECT_EQ(results[i]["error"], expected[i].error) << expected[i].id;
    }

    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, item), "(missing)");
    EXPECT_FALSE(registry_link_exists(HKEY_CURRENT_USER, item + L"\\Cfg"));
    EXPECT_FALSE(registry_link_exists(HKEY_CURRENT_USER, vendor_key + L"\\Direct"));
    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, vendor_key + L"\\Holder"), "[Software\\Zorvex\\Holder]\n");
    EXPECT_TRUE(registry_link_exists(HKEY_CURRENT_USER, vendor_key + L"\\Via"));
    sentinels.expect_intact();
}

TEST_F(RegistryLinksTest, ForcedRemovalDeletesTheEntryButNeverThroughALink) {
    // An entry holding a link: the entry goes, the link as a link.
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\QuilloApp", L"DisplayName", L"Quillo App");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\QuilloApp", L"UninstallString", L"C:\\q\\u.exe");
    make_registry_link(HKEY_CURRENT_USER, uninstall_native + L"\\QuilloApp\\Cfg", HKEY_CURRENT_USER,
                       sentinel);
    // The user's 32-bit Uninstall location is itself a link to a key of another program's.
    set_string(HKEY_CURRENT_USER, moved_uninstall + L"\\QuilloMoved", L"DisplayName", L"Quillo Moved");
    set_string(HKEY_CURRENT_USER, moved_uninstall + L"\\QuilloMoved", L"UninstallString", L"C:\\q\\u.exe");
    sentinels.key(HKEY_CURRENT_USER, moved_uninstall);
    make_registry_link(HKEY_CURRENT_USER, wow_uninstall_parent + L"\\Uninstall", HKEY_CURRENT_USER,
                       moved_uninstall);

    client.result("list_programs", Json::object());
    const Json removed = client.result("force_uninstall", {{"id", "hkcu:QuilloApp"}});
    EXPECT_EQ(removed["registryRemoved"], true) << removed.dump();
    EXPECT_EQ(removed["registryError"], "");
    EXPECT_EQ(key_snapshot(HKEY_CURRENT_USER, uninstall_native + L"\\QuilloApp"), "(missing)");

    const Json refused = client.result("force_uninstall", {{"id", "hkcu32:QuilloMoved"}});
    EXPECT_EQ(refused["ok"], false) << refused.dump();
    EXPECT_EQ(refused["registryRemoved"], false);
    EXPECT_EQ(refused["registryError"], "「HKEY_CURRENT_USER\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\"
                                        "CurrentVersion\\Uninstall」是注册表链接，已拒绝操作");
    sentinels.expect_intact();
}

TEST_F(RegistryLinksTest, TheLeftoverScanNeitherReportsNorCountsWhatLiesBehindALink) {
    set_string(HKEY_CURRENT_USER, scan_vendor + L"\\Quillo\\A\\A1", L"Value", L"x");
    make_registry_link(HKEY_CURRENT_USER, scan_vendor + L"\\Quillo\\Cfg", HKEY_CURRENT_USER, scan_sentinel);
    make_registry_link(HKEY_CURRENT_USER, scan_vendor + L"\\QuilloLink", HKEY_CURRENT_USER, scan_sentinel);
    // A vendor that is a link: the sentinel's own Quillo key would match below it.
    make_registry_link(HKEY_CURRENT_USER, vendor_link, HKEY_CURRENT_USER, scan_sentinel);

    const auto items = leftover::scan_registry_leftovers(leftover::LiveRegistry(), {"quillo"});
    std::vector<std::string> ids;
    for (const auto& found : items) {
        ids.push_back(found.id);
    }
    EXPECT_EQ(ids, std::vector<std::string>{"reg|HKCU|Software\\Zorvexlink\\Quillo"});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].count, 2u); // A and A1; the link and the sentinel's keys are not counted

    const leftover::LiveRegistry live;
    EXPECT_EQ(leftover::count_subkeys(live, leftover::Hive::current_user, "Software\\QuillovendorLink"), 0u);
    EXPECT_FALSE(live.subkey_names(leftover::Hive::current_user, "Software\\QuillovendorLink\\Quillo"));
    sentinels.expect_intact();
}

} // namespace
} // namespace pimbel::testing
