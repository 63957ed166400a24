// The leftover scans leave out what belongs to someone else, through the devhost on a prefix that
// reaches nothing of the host: the data of another installed program of the same maker, a vendor
// folder or key both programs share, and the folders of Windows itself below Program Files, which
// cleaning refuses too.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "platform/environment.h"
#include "platform/remove_tree.h"
#include "platform/wide.h"
#include "store/history.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

const std::string program_files = env("ProgramFiles");
const std::string program_data = env("ProgramData");
const std::string local = env("LOCALAPPDATA");
const std::string roaming = env("APPDATA");
const std::string media_player = program_files + "\\Windows Media Player";

const std::vector<std::string> fixture_folders = {
    program_files + "\\Vendor",
    program_data + "\\Vendor",
    roaming + "\\Vendor",
    local + "\\Vendor App 4",
    local + "\\Vendor App 5",
    program_files + "\\Harbor Light",
    roaming + "\\Windows Live Mail Converter",
    media_player + "\\Live Mail Skins",
    roaming + "\\PimbelUninstaller",
};

void remove_fixtures() {
    for (const std::string& folder : fixture_folders) {
        (void)platform::RemovalTarget::open(folder).remove();
    }
    delete_key_tree(HKEY_CURRENT_USER, L"Software\\Vendor");
    delete_key_tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor");
    clear_uninstall_keys();
}

std::wstring wide(const std::string& text) {
    return platform::to_wide(text);
}

void folder(const std::string& path) {
    make_dirs(wide(path));
}

void file(const std::string& path) {
    make_dirs(wide(path.substr(0, path.rfind('\\'))));
    write_file(wide(path), "x");
}

void register_program(const std::string& subkey, const std::string& name, const std::string& publisher,
                      const std::string& location, const std::string& exe) {
    const std::wstring path = uninstall_native + L"\\" + wide(subkey);
    set_string(HKEY_CURRENT_USER, path, L"DisplayName", wide(name));
    set_string(HKEY_CURRENT_USER, path, L"Publisher", wide(publisher));
    set_string(HKEY_CURRENT_USER, path, L"InstallLocation", wide(location));
    set_string(HKEY_CURRENT_USER, path, L"UninstallString", wide("\"" + location + "\\" + exe + "\" /S"));
}

std::vector<std::string> paths(const Json& items) {
    std::vector<std::string> out;
    for (const Json& item : items) {
        out.push_back(item["path"].get<std::string>() + " " + item["confidence"].get<std::string>());
    }
    return out;
}

class OthersDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_sealed_prefix();
        remove_fixtures();
    }
    void TearDown() override {
        devhost_.reset();
        remove_fixtures();
    }

    Json result(const std::string& command, const Json& arguments = Json::object()) {
        if (!devhost_) {
            devhost_.emplace();
        }
        return devhost_->result(command, arguments);
    }

    // Two programs of one maker, each with its install folder, its settings below the maker's
    // folder in Roaming, a cache folder of its own in Local and a key below the maker's key; and a
    // shared folder and key of the maker whose names match both programs alike.
    void seed_vendor_apps() {
        for (const std::string n : {"4", "5"}) {
            const std::string name = "Vendor App " + n;
            const std::string location = program_files + "\\Vendor\\" + name;
            file(location + "\\app" + n + ".exe");
            folder(roaming + "\\Vendor\\" + name + "\\Settings");
            folder(local + "\\" + name);
            folder(program_data + "\\Vendor\\Shared " + n);
            set_string(HKEY_CURRENT_USER, L"Software\\Vendor\\" + wide(name) + L"\\Window", L"X", L"1");
            register_program("VendorApp" + n, name, "Vendor", location, "uninst.exe");
        }
        set_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor\\Licenses", L"Seat", L"1");
    }

    std::optional<DevhostClient> devhost_;
};

TEST_F(OthersDataTest, EachOfTwoProgramsOfOneMakerIsOfferedOnlyItsOwnData) {
    seed_vendor_apps();
    result("list_programs");
    // Both are installed: the scan before an uninstall.
    for (const std::string n : {"4", "5"}) {
        const std::string name = "Vendor App " + n;
        EXPECT_EQ(paths(result("scan_leftovers", {{"id", "hkcu:VendorApp" + n}})),
                  (std::vector<std::string>{
                      local + "\\" + name + " low",
                      roaming + "\\Vendor\\" + name + " low",
                      "HKEY_CURRENT_USER\\Software\\Vendor\\" + name + " low",
                  }))
            << name;
    }
}

TEST_F(OthersDataTest, AnUninstalledProgramKeepsAllItsLeftoversAndNoneOfItsSiblings) {
    seed_vendor_apps();
    result("list_programs");
    delete_key_tree(HKEY_CURRENT_USER, uninstall_native + L"\\VendorApp4");
    const std::vector<std::string> expected = {
        program_files + "\\Vendor\\Vendor App 4 high",
        local + "\\Vendor App 4 low",
        roaming + "\\Vendor\\Vendor App 4 low",
        "HKEY_CURRENT_USER\\Software\\Vendor\\Vendor App 4 low",
    };
    EXPECT_EQ(paths(result("scan_leftovers", {{"id", "hkcu:VendorApp4"}})), expected);

    // The history scan judges by the same rule.
    folder(roaming + "\\PimbelUninstaller");
    write_file(wide(roaming + "\\PimbelUninstaller\\history.json"),
               store::serialize_history({{"Vendor App 4", "Vendor", program_files + "\\Vendor\\Vendor App 4",
                                          "\"" + program_files + "\\Vendor\\Vendor App 4\\uninst.exe\" /S",
                                          "", "2026-12-01T08:00:00Z", false}}));
    const Json groups = result("scan_all_leftovers");
    ASSERT_EQ(groups.size(), 1u) << groups.dump(2);
    EXPECT_EQ(groups[0]["id"], "hist:Vendor App 4");
    EXPECT_EQ(paths(groups[0]["items"]), expected);
}

TEST_F(OthersDataTest, FoldersOfWindowsAreNeitherOfferedNorCleaned) {
    const std::string location = program_files + "\\Harbor Light\\Windows Live Mail Converter";
    file(location + "\\converter.exe");
    folder(roaming + "\\Windows Live Mail Converter");
    // A folder below Windows Media Player whose name the program's words match.
    folder(media_player + "\\Live Mail Skins");
    register_program("LiveMail", "Windows Live Mail Converter", "Harbor Light", location, "uninst.exe");
    result("list_programs");
    clear_uninstall_keys();
    // Its own items, and nothing below a folder of Windows (other tests' traces may match too).
    const std::vector<std::string> found = paths(result("scan_leftovers", {{"id", "hkcu:LiveMail"}}));
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[0], location + " high");
    EXPECT_EQ(found[1], roaming + "\\Windows Live Mail Converter low");
    for (const std::string& path : found) {
        EXPECT_EQ(path.find("\\Windows Media Player"), std::string::npos) << path;
    }

    const std::string shared = program_files + "\\Common Files\\Microsoft Shared";
    folder(shared);
    const Json cleaned = result("clean_leftovers", {{"ids", {"fs|" + media_player, "fs|" + shared}}});
    ASSERT_EQ(cleaned.size(), 2u);
    EXPECT_EQ(cleaned[0]["ok"], false);
    EXPECT_EQ(cleaned[0]["error"], "「Windows Media Player」是系统组件目录，已拒绝操作");
    EXPECT_EQ(cleaned[1]["ok"], false);
    EXPECT_EQ(cleaned[1]["error"], "「Microsoft Shared」是系统组件目录，已拒绝操作");
    EXPECT_TRUE(exists(wide(media_player + "\\Live Mail Skins")));
    EXPECT_TRUE(exists(wide(shared)));
}

} // namespace
} // namespace pimbel::testing
