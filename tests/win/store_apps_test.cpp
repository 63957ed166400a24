// Packaged (Store) apps through the devhost, as the page lists and removes them, with the fake
// PowerShell answering Get-AppxPackage's JSON: names from real-format manifests read by XmlLite,
// logos, sizes, the placing of frameworks and system packages, removal with its history record,
// Windows' failure text, and names outside the package grammar refused before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/json.h"
#include "core/png.h"
#include "maintenance/powershell_script.h"
#include "packaged/package_listing.h"
#include "packaged/store_apps.h"
#include "platform/wide.h"
#include "support/devhost_client.h"
#include "support/fake_powershell.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

namespace fs = std::filesystem;
using core::Json;

// Package full names in the form name_version_architecture_resource_publisher-id. The same
// publisher id is used throughout.
constexpr const char* notes = "Contoso.Notes_2.4.1.0_x64__n8cq1r7dk5xfa";
constexpr const char* weather = "Contoso.Weather_1.0.0.0_neutral__n8cq1r7dk5xfa";
constexpr const char* bare = "Contoso.Bare_3.0.0.0_x86__n8cq1r7dk5xfa";
// Marked NonRemovable with SignatureKind 4 in the listing, and expected as a system app.
constexpr const char* shell_host = "Contoso.ShellHost_10.0.1.0_neutral_neutral_n8cq1r7dk5xfa";
constexpr const char* framework = "Contoso.Runtime_14.0.0.0_x64__n8cq1r7dk5xfa";
// A name outside the package grammar. It is left out of the listing and refused by run_uninstall
// without starting PowerShell.
constexpr const char* hostile = "Evil'; Remove-Item C:\\ -Recurse; '_1.0.0.0_x64__n8cq1r7dk5xfa";

// Sides 1, 2 and 3 give distinguishable images, so the icon test can tell which file was picked.
// For example, side 2 gives 2*2*4 = 16 bytes of 0x80.
std::string png_of_size(int side) {
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side * 4), 0x80);
    const auto bytes = core::encode_png_rgba(side, side, pixels);
    return std::string(bytes.begin(), bytes.end());
}

// Writes a file, making its folders first.
void put(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    write_file(path.wstring(), bytes);
}

// The exact command line that the fake PowerShell is expected to receive.
std::vector<std::string> powershell_arguments(const std::string& script) {
    return {"-NoProfile", "-NonInteractive", "-Command", script};
}

class StoreAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        // Named after the process id, so concurrent test processes use separate trees.
        root_ = fs::temp_directory_path() / ("store-apps-" + std::to_string(GetCurrentProcessId()));
        remove_test_tree(root_.wstring());
        // The devhost inherits the environment: its settings, history and package data live here.
        SetEnvironmentVariableW(L"APPDATA", (root_ / "roaming").wstring().c_str());
        SetEnvironmentVariableW(L"LOCALAPPDATA", (root_ / "local").wstring().c_str());
        // Notes gets two logo scales and a 10000-byte executable, which drive the icon and size
        // checks.
        install("Notes", "plain.xml");
        put(root_ / "apps/Notes/Assets/StoreLogo.scale-100.png", png_of_size(1));
        put(root_ / "apps/Notes/Assets/StoreLogo.scale-200.png", png_of_size(2));
        put(root_ / "apps/Notes/Notes.exe", std::string(10000, 'n'));
        install("Weather", "resource.xml");
        put(root_ / "apps/Weather/Assets/Weather.png", png_of_size(3));
        // Its expected name and publisher come from the listing alone: the package name and
        // "Contoso Ltd".
        make_dirs((root_ / "apps/Bare").wstring()); // no manifest at all
        install("Shell", "system.xml");
        // Started last, after APPDATA and LOCALAPPDATA point into root_, since the devhost
        // inherits them.
        devhost_.emplace();
    }
    void TearDown() override {
        devhost_.reset();
        remove_test_tree(root_.wstring());
    }

    void install(const std::string& folder, const std::string& manifest) {
        put(root_ / "apps" / folder / "AppxManifest.xml",
            read_file(source_path("tests/fixtures/appx/" + manifest)));
    }

    // The install folder as UTF-8, the form the listing's InstallLocation and the expected paths
    // use.
    std::string folder(const std::string& name) const {
        return platform::from_wide((root_ / "apps" / name).wstring());
    }

    // Get-AppxPackage's JSON for the fixtures, enums as numbers as ConvertTo-Json writes them.
    std::string listing() const {
        // Gives every package the same removable, non-framework defaults, and extra overrides
        // single fields through update.
        auto package = [&](const char* full, const std::string& location, Json extra) {
            Json p = {{"PackageFullName", full},
                      {"Publisher", "CN=Contoso Ltd, O=Contoso Ltd, C=CN"},
                      {"InstallLocation", location},
                      {"IsFramework", false},
                      {"IsResourcePackage", false},
                      {"IsBundle", false},
                      {"NonRemovable", false},
                      {"SignatureKind", 3},
                      {"Status", 0}};
            p.update(extra);
            return p;
        };
        // Order: notes, framework, weather, hostile, bare, shell_host. The framework and the
        // hostile name are expected to drop out.
        return core::dump_compact(Json::array({
            package(notes, folder("Notes"), Json::object()),
            package(framework, folder("Notes"), {{"IsFramework", true}}),
            package(weather, folder("Weather"), Json::object()),
            package(hostile, folder("Notes"), Json::object()),
            package(bare, folder("Bare"), Json::object()),
            package(shell_host, folder("Shell"), {{"NonRemovable", true}, {"SignatureKind", 4}}),
        }));
    }

    // Arms the fake's reply before listing, then checks that PowerShell got exactly the listing
    // script.
    Json listed() {
        fake_.reply({listing(), "", 0});
        const Json apps = devhost_->result("list_store_apps");
        EXPECT_EQ(fake_.arguments(), powershell_arguments(packaged::listing_script()));
        return apps;
    }

    // A successful answer has no error, so "(answered)" makes the comparison fail instead of
    // matching "".
    std::string error_of(const Json& answer) { return answer.value("error", std::string("(answered)")); }

    FakePowerShell fake_;
    fs::path root_;
    std::optional<DevhostClient> devhost_;
};

TEST_F(StoreAppsTest, ListsMainPackagesWithManifestNamesLogosAndSizes) {
    const Json apps = listed();
    ASSERT_EQ(apps.size(), 4U) << core::dump_compact(apps); // no framework, no hostile name
    struct Expect {
        const char* full;
        const char* name;
        const char* publisher;
        const char* version;
        const char* logo; // below the install folder; "" for none
        bool system;
    };
    // Same order as the listing, less the two packages that drop out.
    const Expect expected[] = {
        {notes, "澄笔记 & Notes", "Contoso 软件", "2.4.1.0", "Notes\\Assets\\StoreLogo.scale-200.png", false},
        // Wine resolves no package resources: the package's own name stands in.
        {weather, "Contoso.Weather", "Contoso Ltd", "1.0.0.0", "Weather\\Assets\\Weather.png", false},
        {bare, "Contoso.Bare", "Contoso Ltd", "3.0.0.0", "", false},
        // A logo path leaving the package is not followed.
        {shell_host, "系统外壳", "Contoso Windows", "10.0.1.0", "", true},
    };
    // Only the form of the date is checked, not its value.
    const std::regex date(R"(\d{4}-\d{2}-\d{2})");
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const Json& app = apps[i];
        const Expect& e = expected[i];
        EXPECT_EQ(app["id"], std::string("appx:") + e.full);
        EXPECT_EQ(app["name"], e.name);
        EXPECT_EQ(app["publisher"], e.publisher);
        EXPECT_EQ(app["version"], e.version);
        EXPECT_EQ(app["hive"], "appx");
        EXPECT_EQ(app["system"], e.system) << e.full;
        EXPECT_EQ(app["uninstallString"], *packaged::removal_command(e.full));
        EXPECT_EQ(app["iconSource"],
                  *e.logo ? platform::from_wide((root_ / "apps").wstring()) + "\\" + e.logo : "");
        EXPECT_TRUE(std::regex_match(app["installDate"].get<std::string>(), date)) << app["installDate"];
    }

    // Measured like any program's folder; the logo at the scale nearest to the list's.
    const Json size = devhost_->call("compute_size", {{"id", apps[0]["id"]}});
    // Notes.exe alone is 10000 bytes, so the folder must measure at least that much.
    EXPECT_GE(size["result"].get<std::uint64_t>(), 10000U);
    const Json icon = devhost_->call("get_program_icon", {{"id", apps[0]["id"]}});
    ASSERT_TRUE(icon["result"].is_string()) << core::dump_compact(icon);
    const std::string url = icon["result"];
    ASSERT_TRUE(url.starts_with("data:image/png;base64,"));
    // Skips the 22 characters of the data-URL prefix. The decoded image must be the scale-200
    // file, side 2.
    EXPECT_EQ(decode_base64(url.substr(22)), png_of_size(2));
    // apps[2] is Bare, which has no logo, so there is no icon.
    EXPECT_TRUE(devhost_->call("get_program_icon", {{"id", apps[2]["id"]}})["result"].is_null());

    // Forced removal is not offered: Windows owns the folders.
    const Json force = devhost_->call("preview_force_uninstall", {{"id", apps[0]["id"]}});
    EXPECT_EQ(error_of(force), packaged::no_forced_removal_text);
}

TEST_F(StoreAppsTest, RemovalRunsTheQuotedCommandAndIsRecorded) {
    const Json apps = listed();
    const std::string id = std::string("appx:") + notes;
    // The per-user data folder is named by the package name and publisher id, without version or
    // architecture.
    const std::wstring data = (root_ / "local" / "Packages" / "Contoso.Notes_n8cq1r7dk5xfa").wstring();
    // A 4096-byte file, which the leftover scan expects to report as 4 KB.
    put(fs::path(data) / "LocalState" / "notes.db", std::string(4096, 'd'));

    fake_.reply({"", "", 0});
    const Json removed = devhost_->call("run_uninstall", {{"id", id}});
    ASSERT_EQ(removed["ok"], true) << core::dump_compact(removed);
    // The package name is quoted in single quotes in the recorded command.
    EXPECT_EQ(removed["result"]["command"], std::string("Remove-AppxPackage -Package '") + notes + "'");
    EXPECT_EQ(removed["result"]["exitCode"], 0);
    EXPECT_EQ(fake_.arguments(), powershell_arguments(*packaged::removal_script(notes)));

    ASSERT_EQ(devhost_->call("record_uninstall", {{"id", id}, {"cleaned", false}})["ok"], true);
    const Json history = devhost_->call("list_history")["result"];
    ASSERT_EQ(history.size(), 1U);
    // History keeps the manifest's display name, not the package name.
    EXPECT_EQ(history[0]["name"], "澄笔记 & Notes");
    EXPECT_EQ(history[0]["uninstallString"], removed["result"]["command"]);

    // The per-user data folder Windows left behind is the leftover.
    const Json leftovers = devhost_->call("scan_leftovers", {{"id", id}});
    ASSERT_EQ(leftovers["result"].size(), 1U) << core::dump_compact(leftovers);
    EXPECT_EQ(leftovers["result"][0]["path"], platform::from_wide(data));
    EXPECT_EQ(leftovers["result"][0]["kind"], "folder");
    EXPECT_EQ(leftovers["result"][0]["sizeKb"], 4);
    // Without it, nothing is left.
    remove_test_tree(data);
    // Once the data folder is removed, the scan finds nothing.
    EXPECT_TRUE(devhost_->call("scan_leftovers", {{"id", id}})["result"].empty());
}

TEST_F(StoreAppsTest, FailuresAnswerWindowsTextAndRefusalsRunNothing) {
    // Lists first, so the devhost knows the packages the ids below refer to.
    listed();
    const std::string windows_text =
        "Removal failed. Please contact your software vendor. (Exception from HRESULT: 0x80073CFA)";
    // Exit code 1 with the text on stderr. The error carries that text without the trailing CRLF.
    fake_.reply({"", windows_text + "\r\n", 1});
    EXPECT_EQ(error_of(devhost_->call("run_uninstall", {{"id", std::string("appx:") + weather}})),
              "卸载应用失败：" + windows_text);

    struct Refusal {
        std::string id;
        std::string text;
    };
    // Refused: the hostile name, a name with U+2019 and more text after it, and the NonRemovable
    // system package.
    const Refusal refusals[] = {
        {std::string("appx:") + hostile, "应用包名不符合 Windows 的包名格式，已拒绝执行。"},
        {"appx:Contoso.Notes_2.4.1.0_x64__n8cq1r7dk5xfa\u2019; calc",
         "应用包名不符合 Windows 的包名格式，已拒绝执行。"},
        {std::string("appx:") + shell_host, "该应用是 Windows 的系统组件，Windows 不允许卸载它。"},
    };
    for (const Refusal& r : refusals) {
        // The run record is cleared before each attempt, so ran() shows only whether this refusal
        // started PowerShell.
        fake_.forget();
        EXPECT_EQ(error_of(devhost_->call("run_uninstall", {{"id", r.id}})), r.text) << r.id;
        EXPECT_FALSE(fake_.ran()) << r.id;
    }

    // A failed listing reports stderr behind the listing-failure prefix.
    fake_.reply({"", "Get-AppxPackage : Access is denied.", 1});
    EXPECT_EQ(error_of(devhost_->call("list_store_apps")),
              "读取应用商店应用失败：Get-AppxPackage : Access is denied.");
    // Output that is not JSON, even with exit code 0, is reported as not being an app list.
    fake_.reply({"not json", "", 0});
    EXPECT_EQ(error_of(devhost_->call("list_store_apps")),
              "读取应用商店应用失败：PowerShell 的输出不是应用列表。");
}

} // namespace
} // namespace pimbel::testing
