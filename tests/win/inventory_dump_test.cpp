// The dump mode end to end: seed the four Uninstall locations of Wine's registry, run
// PimbelClean.exe --dump-programs as a process and compare its output byte for byte.
#include <gtest/gtest.h>

#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace pimbel::testing {
namespace {

// Only the DWORD writes use this. They pair it with HKEY_LOCAL_MACHINE directly, because neither
// Location helper below writes a REG_DWORD.
const std::wstring& native = uninstall_native;
using Location = UninstallLocation;

// Builds the entry's key as the location's path, a backslash and the entry name, so each seeded
// value lands in a subkey of that Uninstall location. The type defaults to REG_SZ; A-Expand passes
// REG_EXPAND_SZ to test expansion.
void str(const Location& l, const std::wstring& entry, const std::wstring& name, const std::wstring& text,
         DWORD type = REG_SZ) {
    set_string(l.root, l.path + L"\\" + entry, name, text, type);
}

// Writes the bytes exactly as given. The seeding uses it for what a wide string cannot carry: a
// REG_QWORD, a big-endian DWORD, an unpaired surrogate and a REG_MULTI_SZ with two strings.
void raw(const Location& l, const std::wstring& entry, const std::wstring& name, DWORD type,
         std::vector<std::uint8_t> bytes) {
    set_value(l.root, l.path + L"\\" + entry, name, type, bytes);
}

ProcessOutput dump(const std::wstring& args) {
    // Only the executable path is quoted, since exe_folder() may hold spaces. The arguments go in
    // as written, so a caller quotes its own, as the "two words" argument does.
    return run_process(L"\"" + exe_folder() + L"\\PimbelClean.exe\" " + args);
}

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        // Cleared before each test as well as after, so entries left by an earlier failed run
        // cannot appear in the output.
        clear_uninstall_keys();
        // The child reads this variable: A-Expand's %pimbel_test_dir% becomes "D:\Test Dir" in the
        // output even though the name there is lowercase, because Windows environment names ignore
        // case.
        SetEnvironmentVariableW(L"PIMBEL_TEST_DIR", L"D:\\Test Dir");
    }
    // Removes this test's seeded entries from the Wine prefix.
    void TearDown() override { clear_uninstall_keys(); }
};

TEST_F(DumpTest, EmptyRegistryPrintsEmptyArray) {
    const ProcessOutput result = dump(L"--dump-programs");
    EXPECT_EQ(result.exit_code, 0u);
    // With no entries the whole output is the empty array and one newline, and the exit code is
    // zero.
    EXPECT_EQ(result.out, "[]\n");
}

TEST_F(DumpTest, OptionIsExactAndAcceptedInAnyPosition) {
    str(hkcu, L"App", L"DisplayName", L"App");
    str(hkcu, L"App", L"UninstallString", L"u.exe");
    // The option is found among other arguments, including a quoted one with a space.
    const ProcessOutput later = dump(L"first \"two words\" --dump-programs last");
    EXPECT_EQ(later.exit_code, 0u);
    EXPECT_NE(later.out.find("\"id\": \"hkcu:App\""), std::string::npos);

    // Another letter case is not the option: the desktop application starts instead, which in
    // this build cannot open its window and ends with the fatal start-up failure.
    const ProcessOutput upper = dump(L"--DUMP-PROGRAMS");
    // A nonzero exit, an empty standard output and the start-up failure text on standard error
    // show the desktop path ran instead of the dump.
    EXPECT_NE(upper.exit_code, 0u);
    EXPECT_EQ(upper.out, "");
    EXPECT_NE(upper.err.find("澄岚无法运行："), std::string::npos);
}

TEST_F(DumpTest, SkipsSubkeysWhoseNameHoldsANul) {
    // Opened by its name, 'App\0x' would be read (and later deleted) as its sibling 'App'.
    str(hkcu, L"App", L"DisplayName", L"App");
    str(hkcu, L"App", L"UninstallString", L"u.exe");
    // The length is given so the embedded NUL and the 'x' after it stay in the string; built from
    // the literal alone, it would end at the NUL.
    const std::wstring with_nul(L"App\0x", 5);
    create_key_with_raw_name(hkcu.root, hkcu.path, with_nul);
    const ProcessOutput result = dump(L"--dump-programs");
    // Removed right after the run, before any check, with the same raw-name helper that created
    // it.
    delete_key_with_raw_name(hkcu.root, hkcu.path, with_nul);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_TRUE(result.out.starts_with("[\n  {\n    \"id\": \"hkcu:App\",\n")) << result.out;
    // The first "id" starts at offset 10 (after "[\n  {\n    "). Searching from 11 therefore finds
    // only a second record, which the NUL-named key would have produced.
    EXPECT_EQ(result.out.find("\"id\"", 11), std::string::npos) << result.out;
}

TEST_F(DumpTest, SeededLocationsDumpExactly) {
    // hklm64, in the order Wine enumerates (names sort case-insensitively).
    str(hklm64, L"A-Expand", L"DisplayName", L"Expand App");
    str(hklm64, L"A-Expand", L"UninstallString", L"%SystemRoot%\\uninst.exe /x", REG_EXPAND_SZ);
    str(hklm64, L"A-Expand", L"InstallLocation", L"%pimbel_test_dir%\\Expand");
    // Both the ASCII spaces and the trailing U+3000 ideographic space are trimmed, leaving
    // "Vendor".
    str(hklm64, L"A-Expand", L"Publisher", L"  Vendor \u3000");
    str(hklm64, L"A-Expand", L"DisplayVersion", L"1.2.3");
    // Eight digits become "2024-01-31". B-Qword's seven-digit "2023010" is passed through
    // unchanged.
    str(hklm64, L"A-Expand", L"InstallDate", L"20240131");
    // 0xFFFFFFFF is read as unsigned: 4294967295, not -1.
    set_dword(HKEY_LOCAL_MACHINE, native + L"\\A-Expand", L"EstimatedSize", 0xFFFFFFFF);
    // The quotes are stripped from the icon source, and the text after the comma becomes iconIndex
    // -3.
    str(hklm64, L"A-Expand", L"DisplayIcon", L"\"C:\\Program Files\\Expand\\app.exe\", -3");

    str(hklm64, L"B-Qword", L"DisplayName", L"Qword Size");
    str(hklm64, L"B-Qword", L"UninstallString", L"q.exe");
    // A REG_QWORD size, here the value 1, is not read and the output shows 0.
    raw(hklm64, L"B-Qword", L"EstimatedSize", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0});
    str(hklm64, L"B-Qword", L"InstallDate", L"2023010");

    str(hklm64, L"C-SzSize", L"DisplayName", L"Sz Size");
    str(hklm64, L"C-SzSize", L"UninstallString", L"s.exe");
    // A size stored as a string is also ignored (0). A .png source with ",1" keeps the whole text
    // as iconSource with index 0.
    str(hklm64, L"C-SzSize", L"EstimatedSize", L"1234");
    str(hklm64, L"C-SzSize", L"DisplayIcon", L"C:\\App\\logo.png,1");

    str(hklm64, L"D-BigEndian", L"DisplayName", L"Big Endian");
    str(hklm64, L"D-BigEndian", L"UninstallString", L"b.exe");
    // Bytes 00 00 01 00 read big-endian are 0x100, so the size is 256.
    raw(hklm64, L"D-BigEndian", L"EstimatedSize", REG_DWORD_BIG_ENDIAN, {0, 0, 1, 0});

    str(hklm64, L"E-SysComp1", L"DisplayName", L"Hidden Component");
    str(hklm64, L"E-SysComp1", L"UninstallString", L"e.exe");
    // SystemComponent 1 hides the entry from the output; F-SysComp2's value 2 does not.
    set_dword(HKEY_LOCAL_MACHINE, native + L"\\E-SysComp1", L"SystemComponent", 1);

    str(hklm64, L"F-SysComp2", L"DisplayName", L"Shown Component");
    str(hklm64, L"F-SysComp2", L"UninstallString", L"f.exe");
    set_dword(HKEY_LOCAL_MACHINE, native + L"\\F-SysComp2", L"SystemComponent", 2);

    str(hklm64, L"G-Parent", L"DisplayName", L"Child Entry");
    str(hklm64, L"G-Parent", L"UninstallString", L"g.exe");
    // An entry with ParentKeyName is dropped even when the value is empty.
    str(hklm64, L"G-Parent", L"ParentKeyName", L"");

    str(hklm64, L"H-Hotfix", L"DisplayName", L"Hotfix Entry");
    str(hklm64, L"H-Hotfix", L"UninstallString", L"h.exe");
    // ReleaseType "Hotfix" drops the entry. I-HotfixBlank's "Hotfix " with a trailing space is
    // kept, so the match is exact.
    str(hklm64, L"H-Hotfix", L"ReleaseType", L"Hotfix");

    str(hklm64, L"I-HotfixBlank", L"DisplayName", L"Hotfix Blank");
    str(hklm64, L"I-HotfixBlank", L"UninstallString", L"i.exe");
    str(hklm64, L"I-HotfixBlank", L"ReleaseType", L"Hotfix ");

    str(hklm64, L"J-Quoted", L"DisplayName", L"Location Only");
    // With no UninstallString, an InstallLocation is enough to list the entry. The value is
    // trimmed and unquoted, and its trailing backslash is kept.
    str(hklm64, L"J-Quoted", L"InstallLocation", L" \"C:\\App\\\" ");

    // K-NameOnly has neither a command nor a location, and L-Blank's name is only spaces. Both are
    // absent from the expected output.
    str(hklm64, L"K-NameOnly", L"DisplayName", L"Name Only");
    str(hklm64, L"L-Blank", L"DisplayName", L"   ");
    str(hklm64, L"L-Blank", L"UninstallString", L"l.exe");

    // The colon stays in the id ("hklm64:M:Colon"), and this entry is expected with "system":
    // true.
    str(hklm64, L"M:Colon", L"DisplayName", L"Microsoft Edge");
    str(hklm64, L"M:Colon", L"UninstallString", L"m.exe");

    str(hklm64, L"N-Dup", L"DisplayName", L"Dup App");
    str(hklm64, L"N-Dup", L"DisplayVersion", L"1.0");
    str(hklm64, L"N-Dup", L"UninstallString", L"dup.exe");

    str(hklm64, L"O-WinDir", L"DisplayName", L"Some Driver");
    // Only a location under C:\WINDOWS\system32: listed with "system": true, and the location
    // keeps its letter case.
    str(hklm64, L"O-WinDir", L"InstallLocation", L"C:\\WINDOWS\\system32");

    str(hklm64, L"P-Unicode", L"DisplayName", L"微信\u3000");
    // In the output the quotes become \" and the tab becomes \t, and the trailing U+3000 is
    // trimmed from the name.
    str(hklm64, L"P-Unicode", L"UninstallString", L"\"C:\\Program Files\\微信\\卸载.exe\" \"tab\tquote\"");
    // Publisher: 'A', an unpaired high surrogate, 'B'.
    raw(hklm64, L"P-Unicode", L"Publisher", REG_SZ, {'A', 0, 0x00, 0xD8, 'B', 0, 0, 0});

    str(hklm64, L"Q-MultiSz", L"DisplayName", L"Multi String");
    // Only the first string of the REG_MULTI_SZ, "one", becomes the uninstall string.
    raw(hklm64, L"Q-MultiSz", L"UninstallString", REG_MULTI_SZ,
        {'o', 0, 'n', 0, 'e', 0, 0, 0, 't', 0, 'w', 0, 'o', 0, 0, 0, 0, 0});

    str(hklm64, L"X", L"DisplayName", L"Same Key 64");
    str(hklm64, L"X", L"UninstallString", L"x64.exe");

    // The same subkey name in the 32-bit view is a separate entry; only the id prefix and hive
    // differ.
    str(hklm32, L"X", L"DisplayName", L"Same Key 32");
    str(hklm32, L"X", L"UninstallString", L"x32.exe");

    // hkcu: an exact duplicate of a machine-wide entry is dropped; updates are skipped.
    str(hkcu, L"N-Dup", L"DisplayName", L"Dup App");
    str(hkcu, L"N-Dup", L"DisplayVersion", L"1.0");
    str(hkcu, L"N-Dup", L"UninstallString", L"dup.exe");
    str(hkcu, L"R-Update", L"DisplayName", L"An Update");
    str(hkcu, L"R-Update", L"UninstallString", L"r.exe");
    // Skipped by its ReleaseType, so no hkcu entry appears in the output.
    str(hkcu, L"R-Update", L"ReleaseType", L"Update");

    // hkcu32: same name and command, another version: listed.
    str(hkcu32, L"N-Dup2", L"DisplayName", L"Dup App");
    str(hkcu32, L"N-Dup2", L"DisplayVersion", L"2.0");
    str(hkcu32, L"N-Dup2", L"UninstallString", L"dup.exe");

    const ProcessOutput result = dump(L"--dump-programs");
    EXPECT_EQ(result.exit_code, 0u);
    // Fixes the exact layout of one record: two spaces before the brace, four before each field.
    // quietUninstallString is always empty here because no entry seeds one.
    const auto record = [](const std::string& id, const std::string& name, const std::string& publisher,
                           const std::string& version, const std::string& date, const std::string& location,
                           const std::string& uninstall, const std::string& size, const std::string& hive,
                           const std::string& icon, const std::string& index, const std::string& system) {
        return "  {\n    \"id\": \"" + id + "\",\n    \"name\": \"" + name + "\",\n    \"publisher\": \"" +
               publisher + "\",\n    \"version\": \"" + version + "\",\n    \"installDate\": \"" + date +
               "\",\n    \"installLocation\": \"" + location + "\",\n    \"uninstallString\": \"" +
               uninstall + "\",\n    \"quietUninstallString\": \"\",\n    \"estimatedSizeKb\": " + size +
               ",\n    \"hive\": \"" + hive + "\",\n    \"iconSource\": \"" + icon +
               "\",\n    \"iconIndex\": " + index + ",\n    \"system\": " + system + "\n  }";
    };
    // The order is hklm64 in enumeration order, then hklm32, then hkcu32. Each backslash is
    // doubled once by JSON and again by the C++ literal, so "\\\\" is one backslash in the
    // registry.
    const std::string expected =
        "[\n" +
        record("hklm64:A-Expand", "Expand App", "Vendor", "1.2.3", "2024-01-31", "D:\\\\Test Dir\\\\Expand",
               "C:\\\\windows\\\\uninst.exe /x", "4294967295", "hklm64",
               "C:\\\\Program Files\\\\Expand\\\\app.exe", "-3", "false") +
        ",\n" +
        record("hklm64:B-Qword", "Qword Size", "", "", "2023010", "", "q.exe", "0", "hklm64", "", "0",
               "false") +
        ",\n" +
        record("hklm64:C-SzSize", "Sz Size", "", "", "", "", "s.exe", "0", "hklm64",
               "C:\\\\App\\\\logo.png,1", "0", "false") +
        ",\n" +
        record("hklm64:D-BigEndian", "Big Endian", "", "", "", "", "b.exe", "256", "hklm64", "", "0",
               "false") +
        ",\n" +
        record("hklm64:F-SysComp2", "Shown Component", "", "", "", "", "f.exe", "0", "hklm64", "", "0",
               "false") +
        ",\n" +
        record("hklm64:I-HotfixBlank", "Hotfix Blank", "", "", "", "", "i.exe", "0", "hklm64", "", "0",
               "false") +
        ",\n" +
        record("hklm64:J-Quoted", "Location Only", "", "", "", "C:\\\\App\\\\", "", "0", "hklm64", "", "0",
               "false") +
        ",\n" +
        record("hklm64:M:Colon", "Microsoft Edge", "", "", "", "", "m.exe", "0", "hklm64", "", "0", "true") +
        ",\n" +
        record("hklm64:N-Dup", "Dup App", "", "1.0", "", "", "dup.exe", "0", "hklm64", "", "0", "false") +
        ",\n" +
        record("hklm64:O-WinDir", "Some Driver", "", "", "", "C:\\\\WINDOWS\\\\system32", "", "0", "hklm64",
               "", "0", "true") +
        ",\n" +
        record("hklm64:P-Unicode", "微信",
               "A\xEF\xBF\xBD"
               "B",
               "", "", "", "\\\"C:\\\\Program Files\\\\微信\\\\卸载.exe\\\" \\\"tab\\tquote\\\"", "0",
               "hklm64", "", "0", "false") +
        ",\n" +
        record("hklm64:Q-MultiSz", "Multi String", "", "", "", "", "one", "0", "hklm64", "", "0", "false") +
        ",\n" +
        record("hklm64:X", "Same Key 64", "", "", "", "", "x64.exe", "0", "hklm64", "", "0", "false") +
        ",\n" +
        record("hklm32:X", "Same Key 32", "", "", "", "", "x32.exe", "0", "hklm32", "", "0", "false") +
        ",\n" +
        record("hkcu32:N-Dup2", "Dup App", "", "2.0", "", "", "dup.exe", "0", "hkcu32", "", "0", "false") +
        "\n]\n";
    // One comparison of the whole output, so any extra, missing or reordered byte fails.
    EXPECT_EQ(result.out, expected);
}

} // namespace
} // namespace pimbel::testing
