// Programs as Windows installs them, through the devhost: a real Windows Installer package built
// with wixl and installed with msiexec, an entry Windows Installer no longer knows, an NSIS fixture
// removed quietly, and the installer kind of every entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/json.h"
#include "platform/process_start.h"
#include "platform/wide.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/installers.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

using core::Json;

// Product code of the sample package. The package registers its uninstall entry under this key
// name, and the tests use it to remove the package.
constexpr const char* sample_code = "{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23}";
const std::wstring sample_folder = L"C:\\Program Files\\Pimbel MSI Sample";
const std::wstring scratch = L"C:\\pimbel-msi";

std::wstring system_msiexec() {
    wchar_t folder[MAX_PATH];
    // GetSystemDirectoryW returns the length without the terminator. On failure it returns 0, so
    // the result would be just "\msiexec.exe".
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length) + L"\\msiexec.exe";
}

// The package built beside the tests (through Wine's Z: drive).
std::wstring sample_package() {
    // PIMBEL_MSI_DIR is a path with forward slashes. Prefixing Z: and turning every '/' into '\'
    // gives a Windows path to the same file.
    std::string path = std::string("Z:") + PIMBEL_MSI_DIR + "/sample.msi";
    std::replace(path.begin(), path.end(), '/', '\\');
    return platform::to_wide(path);
}

// Returns the process's exit code, or 0xFFFFFFFF when it could not be started. That value makes
// any check against 0 fail.
DWORD run_and_wait(const std::wstring& application, const std::wstring& command_line) {
    platform::ProcessStart start;
    start.application = application;
    start.command_line = command_line;
    auto started = platform::start_process(start);
    DWORD code = 0xFFFFFFFF;
    if (started) {
        // The wait is capped at three minutes. After a timeout GetExitCodeProcess reports
        // STILL_ACTIVE (259), which is not 0 either.
        WaitForSingleObject(started->process.get(), 180000);
        GetExitCodeProcess(started->process.get(), &code);
    }
    return code;
}

bool entry_exists(const std::wstring& root_path, HKEY root = HKEY_LOCAL_MACHINE) {
    HKEY key = nullptr;
    // The result is true only when the open succeeds. A key handle that was opened is closed
    // either way, so probing never leaks handles.
    const bool found = RegOpenKeyExW(root, root_path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (key != nullptr) {
        RegCloseKey(key);
    }
    return found;
}

// Registry path of the entry Windows Installer writes for the sample. Its presence after msiexec
// /i is the sign that the install worked.
const std::wstring sample_entry = uninstall_native + L"\\" + platform::to_wide(sample_code);

class MsiProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        // Every test starts with no seeded uninstall entries and an empty scratch tree, so earlier
        // runs cannot add programs to the list.
        clear_uninstall_keys();
        remove_test_tree(scratch);
        make_dirs(scratch + L"\\appdata");
        // Moves APPDATA into the scratch tree, so anything a fixture writes there is removed with
        // it in TearDown. The fake uninstaller records its arguments in fake.log.
        SetEnvironmentVariableW(L"APPDATA", (scratch + L"\\appdata").c_str());
        SetEnvironmentVariableW(L"PIMBEL_FAKE_LOG", (scratch + L"\\fake.log").c_str());
    }
    void TearDown() override {
        // Ends the devhost before any cleanup below.
        devhost_.reset();
        // A test that stopped before its uninstall leaves the sample installed. A quiet removal by
        // product code runs only in that case.
        if (entry_exists(sample_entry)) {
            run_and_wait(system_msiexec(), L"msiexec.exe /x " + platform::to_wide(sample_code) + L" /qn");
        }
        clear_uninstall_keys();
        remove_test_tree(scratch);
    }

    static void install_sample() {
        // /qn installs without UI. Exit code 0 is required, then the entry and the installed
        // sample.exe must both exist.
        ASSERT_EQ(run_and_wait(system_msiexec(), L"msiexec.exe /i \"" + sample_package() + L"\" /qn"), 0u);
        ASSERT_TRUE(entry_exists(sample_entry));
        ASSERT_TRUE(exists(sample_folder + L"\\sample.exe"));
    }

    // The devhost is started on the first listing. call() dereferences devhost_ without a check,
    // so every test lists before it calls.
    Json list() {
        if (!devhost_) {
            devhost_.emplace();
        }
        return devhost_->result("list_programs");
    }
    Json listed(const std::string& id) {
        for (const Json& p : list()) {
            if (p["id"] == id) {
                return p;
            }
        }
        // Returns an empty object so the caller's checks fail on missing fields instead of
        // crashing.
        ADD_FAILURE() << id << " is not listed";
        return Json::object();
    }
    Json call(const std::string& command, const Json& arguments) {
        return devhost_->call(command, arguments);
    }

    std::optional<DevhostClient> devhost_;
};

// Program ids are the registry root tag, a colon, then the key name; this entry is under HKLM's
// 64-bit view.
const std::string sample_id = std::string("hklm64:") + sample_code;

TEST_F(MsiProgramsTest, AnInstalledPackageIsListedWithItsFolderSizeIconAndHighLeftoverFolder) {
    install_sample();
    const Json p = listed(sample_id);
    EXPECT_EQ(p["installerKind"], "msi");
    EXPECT_EQ(p["installLocation"], ""); // as the entry says; the folder is found in the background

    const Json size = call("compute_size", {{"id", sample_id}});
    ASSERT_EQ(size["ok"], true) << size.dump();
    // data.bin is 256 × 1024 = 262144 bytes, so the total size must be strictly greater.
    EXPECT_GT(size["result"].get<std::uint64_t>(), 256u * 1024); // data.bin alone is 256 KB

    const Json icon = call("get_program_icon", {{"id", sample_id}, {"size", 32}});
    ASSERT_EQ(icon["ok"], true);
    EXPECT_TRUE(icon["result"].is_string()) << "no icon";

    const Json scan = call("scan_leftovers", {{"id", sample_id}});
    ASSERT_EQ(scan["ok"], true) << scan.dump();
    bool high = false;
    for (const Json& item : scan["result"]) {
        // Only the sample folder's own item decides the result. If the folder is not reported at
        // all, high stays false and the test fails.
        if (item["path"] == platform::from_wide(sample_folder)) {
            high = item["confidence"] == "high";
        }
    }
    EXPECT_TRUE(high) << scan["result"].dump();
}

TEST_F(MsiProgramsTest, RemovedInteractivelyAndQuietlyAnsweringAfterTheWholeRemoval) {
    // The interactive pass removes the package, so the quiet pass installs it again first, and
    // install_sample re-checks that install each time.
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "interactive");
        install_sample();
        listed(sample_id);
        Json args = {{"id", sample_id}};
        if (quiet) {
            args["preferQuiet"] = true;
        }
        const Json answer = call("run_uninstall", args);
        ASSERT_EQ(answer["ok"], true) << answer.dump();
        EXPECT_EQ(answer["result"]["exitCode"], 0);
        EXPECT_EQ(answer["result"]["restartRequired"], false);
        // The command is always the product code after /X with no space. The switches are /qb
        // /norestart interactively, or /qn REBOOT=ReallySuppress when quiet.
        EXPECT_EQ(answer["result"]["command"],
                  std::string("msiexec.exe /X") + sample_code +
                      (quiet ? " /qn REBOOT=ReallySuppress" : " /qb /norestart"));
        EXPECT_FALSE(exists(sample_folder));
        EXPECT_FALSE(entry_exists(sample_entry));
        // A per-user key written by the package must be gone too, not just its files and uninstall
        // entry.
        EXPECT_FALSE(entry_exists(L"Software\\Pimbel Fixtures\\MSI Sample", HKEY_CURRENT_USER));
    }
}

TEST_F(MsiProgramsTest, AnEntryWindowsInstallerNoLongerKnowsAnswers1605) {
    // An entry for a product code that was never installed. WindowsInstaller=1 makes the devhost
    // treat it as a Windows Installer product, and removing it yields 1605 (unknown product).
    const std::wstring key = uninstall_native + L"\\{00000000-1111-2222-3333-444444444444}";
    set_string(HKEY_LOCAL_MACHINE, key, L"DisplayName", L"Gone Package");
    set_string(HKEY_LOCAL_MACHINE, key, L"UninstallString",
               L"MsiExec.exe /I{00000000-1111-2222-3333-444444444444}");
    set_dword(HKEY_LOCAL_MACHINE, key, L"WindowsInstaller", 1);
    listed("hklm64:{00000000-1111-2222-3333-444444444444}");
    const Json answer = call("run_uninstall", {{"id", "hklm64:{00000000-1111-2222-3333-444444444444}"}});
    EXPECT_EQ(answer["ok"], false);
    // The devhost reports this case as a failure with a message, not as a result carrying an exit
    // code.
    EXPECT_EQ(answer["error"], "该程序已不在 Windows Installer 的记录中");
}

// A fake msiexec.exe in the system folder for as long as it lives. Wine runs its own msiexec whatever
// file lies there, unless the run prefers the file (this suite runs with msiexec.exe=n,b).
class FakeMsiexec {
public:
    // saved_ is where the real msiexec waits, next to it under a suffixed name. The destructor
    // moves it back over the fake.
    FakeMsiexec() : saved_(system_msiexec() + L".pimbel-saved") {
        // The real file is moved aside first, so the copy below can take its name.
        EXPECT_TRUE(MoveFileExW(system_msiexec().c_str(), saved_.c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_TRUE(
            CopyFileW((exe_folder() + L"\\fake_uninstaller.exe").c_str(), system_msiexec().c_str(), FALSE));
    }
    ~FakeMsiexec() { MoveFileExW(saved_.c_str(), system_msiexec().c_str(), MOVEFILE_REPLACE_EXISTING); }

private:
    std::wstring saved_;
};

TEST_F(MsiProgramsTest, ARestartAnswerIsSuccessWithTheRestartPending) {
    install_sample();
    const std::string code = sample_code;
    const std::string id = sample_id;
    // 3010 and 1641 are Windows Installer's restart-needed and restart-started codes, and 1602 is
    // a user cancel.
    for (const char* exit_code : {"3010", "1641", "1602"}) {
        SCOPED_TRACE(exit_code);
        // Set before the devhost is replaced below, so the run started through it sees this exit
        // code.
        SetEnvironmentVariableA("PIMBEL_FAKE_EXIT", exit_code);
        // Lives until the end of this iteration, continue included, so the real msiexec is back
        // before the next exit code.
        const FakeMsiexec fake;
        devhost_.reset(); // a devhost of this exit code
        listed(id);
        const Json answer = call("run_uninstall", {{"id", id}});
        if (std::string(exit_code) == "1602") {
            EXPECT_EQ(answer["ok"], false);
            EXPECT_EQ(answer["error"], "已取消卸载");
            continue;
        }
        ASSERT_EQ(answer["ok"], true) << answer.dump();
        EXPECT_EQ(answer["result"]["exitCode"], std::stoi(exit_code));
        EXPECT_EQ(answer["result"]["restartRequired"], true);
        // The fake writes one argument per line. The expected text is just this run's interactive
        // command split at its spaces.
        EXPECT_EQ(read_file(scratch + L"\\fake.log"), "/X" + code + "\n/qb\n/norestart\n");
    }
    // A null value deletes the variable, so later tests do not inherit the fake's exit code.
    SetEnvironmentVariableW(L"PIMBEL_FAKE_EXIT", nullptr);
}

TEST_F(MsiProgramsTest, AnNsisProgramIsRemovedQuietlyWithItsUpperCaseSwitch) {
    install_fixture("leftovers");
    const std::wstring key = uninstall_native + L"\\PimbelFixtureLeftovers";
    // Without the entry's own quiet command, the quiet command is built from the installer kind.
    HKEY entry = nullptr;
    // Removing QuietUninstallString leaves the devhost nothing to use but the installer kind,
    // which for NSIS means adding /S.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &entry), ERROR_SUCCESS);
    RegDeleteValueW(entry, L"QuietUninstallString");
    RegCloseKey(entry);
    const Json p = listed("hklm64:PimbelFixtureLeftovers");
    EXPECT_EQ(p["installerKind"], "nsis");
    const std::string folder = p["installLocation"];

    const Json answer =
        call("run_uninstall", {{"id", "hklm64:PimbelFixtureLeftovers"}, {"preferQuiet", true}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    // The uninstaller path is installLocation plus uninstall.exe, quoted so spaces in the folder
    // survive.
    EXPECT_EQ(answer["result"]["command"], "\"" + folder + "\\uninstall.exe\" /S");
    EXPECT_FALSE(exists(platform::to_wide(folder)));
    EXPECT_FALSE(entry_exists(key));

    wchar_t appdata[MAX_PATH + 1];
    GetEnvironmentVariableW(L"APPDATA", appdata, MAX_PATH + 1);
    // The fixture's data in APPDATA and its HKCU key are removed here, since its uninstaller was
    // left to leave them.
    remove_test_tree(std::wstring(appdata) + L"\\PimbelFixture Leftovers");
    delete_key_tree(HKEY_CURRENT_USER, L"Software\\PimbelFixture Leftovers");
}

TEST_F(MsiProgramsTest, TheInstallerKindOfEveryEntry) {
    struct Seed {
        const wchar_t* key;
        std::vector<std::pair<std::wstring, std::wstring>> values;
        const char* kind;
    };
    // Each seed carries only the traces of one installer kind. The last has nothing but an
    // unquoted plain path, so its kind is unknown.
    const Seed seeds[] = {
        {L"{9A8B7C6D-5E4F-4031-9223-344556677889}",
         {{L"UninstallString", L"MsiExec.exe /X{9A8B7C6D-5E4F-4031-9223-344556677889}"}},
         "msi"},
        {L"{1B2C3D4E-5F60-4718-89A0-B1C2D3E4F506}",
         {{L"UninstallString", L"\"C:\\ProgramData\\Package "
                               L"Cache\\{1B2C3D4E-5F60-4718-89A0-B1C2D3E4F506}\\bundle.exe\" /uninstall"},
          {L"BundleProviderKey", L"Pimbel.Bundle"}},
         "wixbundle"},
        {L"Pimbel Inno_is1",
         {{L"UninstallString", L"\"C:\\Program Files\\Pimbel Inno\\unins000.exe\""},
          {L"Inno Setup: App Path", L"C:\\Program Files\\Pimbel Inno"}},
         "inno"},
        {L"{ABCDEF01-2345-6789-ABCD-EF0123456789}",
         {{L"UninstallString",
           L"\"C:\\Program Files (x86)\\InstallShield Installation "
           L"Information\\{ABCDEF01-2345-6789-ABCD-EF0123456789}\\setup.exe\" -runfromtemp "
           L"-removeonly"}},
         "installshield"},
        {L"PimbelChat",
         {{L"UninstallString", L"\"C:\\Users\\u\\AppData\\Local\\PimbelChat\\Update.exe\" --uninstall"}},
         "squirrel"},
        {L"Pimbel Nsis",
         {{L"UninstallString", L"\"C:\\Program Files\\Pimbel Nsis\\uninst.exe\""},
          {L"InstallLocation", L"C:\\Program Files\\Pimbel Nsis"}},
         "nsis"},
        {L"Pimbel Plain", {{L"UninstallString", L"C:\\Program Files\\Pimbel Plain\\remove.exe"}}, "unknown"},
    };
    for (const Seed& s : seeds) {
        // Every seed goes under HKCU with its key name as DisplayName, which is why the ids below
        // begin with hkcu:.
        set_string(HKEY_CURRENT_USER, uninstall_native + L"\\" + s.key, L"DisplayName", s.key);
        for (const auto& [name, value] : s.values) {
            set_string(HKEY_CURRENT_USER, uninstall_native + L"\\" + s.key, name, value);
        }
    }
    const Json programs = list();
    for (const Seed& s : seeds) {
        const std::string id = "hkcu:" + platform::from_wide(s.key);
        const auto found =
            std::find_if(programs.begin(), programs.end(), [&](const Json& p) { return p["id"] == id; });
        ASSERT_NE(found, programs.end()) << id;
        EXPECT_EQ((*found)["installerKind"], s.kind) << id;
        // installerKind must also be the last member each program object yields when iterated.
        EXPECT_EQ(std::prev(found->end()).key(), "installerKind");
    }
}

} // namespace
} // namespace pimbel::testing
