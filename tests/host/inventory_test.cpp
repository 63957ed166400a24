// Rules of the installed-program record and of one Uninstall entry's evaluation.
#include <gtest/gtest.h>

#include <map>

#include "core/env_refs.h"
#include "core/json.h"
#include "core/text.h"
#include "inventory/entry_rules.h"
#include "inventory/installed_program.h"
#include "shell/dump_mode.h"

namespace pimbel::inventory {
namespace {

using core::RegistryValue;

// Tags match exactly and case-sensitively. A 32 suffix picks the WOW6432Node Uninstall path, the
// others the native one, and the hklm or hkcu prefix picks the root. Upper case, bare hklm,
// hkcu64, empty or padded tags resolve to nothing.
TEST(SourceTag, ResolvesOnlyTheFourExactTags) {
    EXPECT_EQ(resolve_source_tag("hklm64")->path, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    EXPECT_EQ(resolve_source_tag("hkcu32")->path,
              "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    EXPECT_EQ(resolve_source_tag("hklm32")->root, RootKey::local_machine);
    EXPECT_EQ(resolve_source_tag("hkcu")->root, RootKey::current_user);
    for (const char* bad : {"HKLM64", "hklm", "hkcu64", "", "hkcu "}) {
        EXPECT_FALSE(resolve_source_tag(bad)) << bad;
    }
}

// The id splits at its first colon, so the subkey may hold more colons. An empty subkey, a
// backslash or slash in it, an unknown or upper-case tag, or a missing tag is refused.
TEST(ProgramId, ParsesTagAndSubkey) {
    struct Case {
        std::string_view id;
        bool ok;
        const char* tag;
        const char* subkey;
    };
    const Case cases[] = {
        {"hklm64:{A}:B", true, "hklm64", "{A}:B"},
        {"hkcu:SomeApp", true, "hkcu", "SomeApp"},
        {"hkcu32:x", true, "hkcu32", "x"},
        {"hklm32:微信", true, "hklm32", "微信"},
        {"hkcu:", false, "", ""},
        {"hklm64:Vendor\\App", false, "", ""},
        {"hklm64:Vendor/App", false, "", ""},
        {"hklm:App", false, "", ""},
        {"hku:App", false, "", ""},
        {"HKCU:App", false, "", ""},
        {"NoColon", false, "", ""},
        {":App", false, "", ""},
        {std::string_view("hkcu:App\0x", 10), false, "", ""}, // the registry would read "App"
    };
    for (const Case& c : cases) {
        const auto parsed = parse_program_id(c.id);
        // ASSERT ends the test on a mismatch, so parsed is never dereferenced when it is empty.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.id;
        if (c.ok) {
            EXPECT_EQ(parsed->first, c.tag);
            EXPECT_EQ(parsed->second, c.subkey);
        }
    }
}

// The display spells out the full root and the tag's Uninstall path. For an unknown tag the middle
// becomes a fixed placeholder; the root is the local machine for hklmX and the current user for zz
// or an empty tag.
TEST(ProgramId, KeyDisplay) {
    EXPECT_EQ(uninstall_key_display("hkcu32", "App"),
              "HKEY_CURRENT_USER\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App");
    EXPECT_EQ(uninstall_key_display("hklm64", "{5A2F}"),
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5A2F}");
    EXPECT_EQ(uninstall_key_display("hklmX", "App"), "HKEY_LOCAL_MACHINE\\\xE2\x80\xA6\\App");
    EXPECT_EQ(uninstall_key_display("zz", "App"), "HKEY_CURRENT_USER\\\xE2\x80\xA6\\App");
    EXPECT_EQ(uninstall_key_display("", "App"), "HKEY_CURRENT_USER\\\xE2\x80\xA6\\App");
}

// Only a %name% pair whose name the lookup resolves is replaced. Unresolved names, a lone or
// trailing percent and an empty %% pair stay as text, and "%P%%P%" shows that an inserted "%P%" is
// not expanded again.
TEST(EnvRefs, ExpandsKnownNamesOnly) {
    // Windows compares environment names case-insensitively.
    const std::map<std::string, std::string> vars = {{"programfiles", "C:\\Program Files"}, {"p", "%P%"}};
    const core::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
        // Lower-casing the name before the lookup lets both spellings of ProgramFiles find the
        // same entry.
        const auto it = vars.find(core::ascii_lower(name));
        return it == vars.end() ? std::nullopt : std::optional(it->second);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"%ProgramFiles%\\App", "C:\\Program Files\\App"},
        {"%programfiles%\\App", "C:\\Program Files\\App"},
        {"%NoSuchVar%\\x", "%NoSuchVar%\\x"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"a%b c%d", "a%b c%d"},
        {"50%", "50%"},
        {"%P%%P%", "%P%%P%"}, // inserted values are not scanned again
        {"x%ProgramFiles%y%", "xC:\\Program Filesy%"},
        {"no signs", "no signs"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(core::expand_env_refs(in, env), out) << in;
    }
}

TEST(DisplayIcon, ParsesPathAndIndex) {
    struct Case {
        const char* value;
        const char* source;
        std::int32_t index;
    };
    // An index after the last comma is split off only when the text before it ends in .exe or
    // .dll, in any case. logo.png,1 and x,3 stay whole, and a comma inside a folder name is kept.
    // A quote may be unclosed, and quoted spaces survive. Extra commas, spaces and a plus sign
    // before the number are skipped. A number outside the int32 range, or a bare sign or letter,
    // gives index 0.
    const Case cases[] = {
        {"C:\\App\\app.exe,0", "C:\\App\\app.exe", 0},
        {"C:\\App\\app.exe,-101", "C:\\App\\app.exe", -101},
        {"C:\\App\\app.ico", "C:\\App\\app.ico", 0},
        {"\"C:\\Program Files\\App\\app.exe\",2", "C:\\Program Files\\App\\app.exe", 2},
        {"\"C:\\Program Files\\App\\app.exe\", -3", "C:\\Program Files\\App\\app.exe", -3},
        {"C:\\App\\logo.png,1", "C:\\App\\logo.png,1", 0},
        {"C:\\Vendor,Inc\\app.exe", "C:\\Vendor,Inc\\app.exe", 0},
        {"C:\\App\\App.DLL,x", "C:\\App\\App.DLL", 0},
        {"\"C:\\App\\a.exe,1", "C:\\App\\a.exe", 1},
        {"", "", 0},
        {"   ", "", 0},
        {"\" C:\\x.exe \",,, +7", " C:\\x.exe ", 7},
        {"C:\\a.exe,2147483647", "C:\\a.exe", 2147483647},
        {"C:\\a.exe,-2147483648", "C:\\a.exe", -2147483648},
        {"C:\\a.exe,2147483648", "C:\\a.exe", 0},
        {"C:\\a.exe,99999999999999999999", "C:\\a.exe", 0},
        {"C:\\a.exe,+", "C:\\a.exe", 0},
        {".exe,3", ".exe", 3},
        {"x,3", "x,3", 0},
    };
    for (const Case& c : cases) {
        const auto [source, index] = parse_display_icon(c.value);
        EXPECT_EQ(source, c.source) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
    }
}

TEST(EntryRules, InstallDateAndSystemRule) {
    // Only eight ASCII digits get dashes after the year and month, with no range check, so
    // 20231301 becomes 2023-13-01. Other lengths, separators and full-width digits are kept as
    // given.
    const std::pair<const char*, const char*> dates[] = {
        {"20240131", "2024-01-31"}, {"20231301", "2023-13-01"}, {"2023-01-05", "2023-01-05"},
        {"2023010", "2023010"},     {"2024/1/31", "2024/1/31"}, {"２０２４０１３１", "２０２４０１３１"},
    };
    for (const auto& [in, out] : dates) {
        EXPECT_EQ(rewrite_install_date(in), out) << in;
    }
    struct Case {
        const char* name;
        const char* location;
        bool system;
    };
    // The location is matched as a case-insensitive text prefix of C:\Windows, so c:\windowsx
    // counts while c:\windo and D:\Windows do not. Names are matched case-sensitively, as the
    // lower-case and leading-space cases show.
    const Case cases[] = {
        {"App", "C:\\WINDOWS\\system32", true},
        {"App", "c:\\windows", true},
        {"App", "c:\\windowsx", true},
        {"App", "c:\\windo", false},
        {"App", "D:\\Windows", false},
        {"Microsoft Edge", "", true},
        {"microsoft edge", "", false},
        {"Windows", "", true},
        {"Win", "", false},
        {" Microsoft", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_system_entry(c.name, c.location), c.system) << c.name << " / " << c.location;
    }
}

// An in-memory Uninstall entry.
struct FakeEntry {
    std::map<std::string, RegistryValue> values;

    FakeEntry& str(const std::string& name, const std::u16string& text, std::uint32_t type = core::reg_sz) {
        RegistryValue v{type, {}};
        // Each code unit is written low byte first, which is UTF-16LE.
        for (const char16_t c : text) {
            v.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
            v.data.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        // Two zero bytes end the string like a stored terminator.
        v.data.push_back(0);
        v.data.push_back(0);
        values[name] = v;
        return *this;
    }
    FakeEntry& raw(const std::string& name, std::uint32_t type, std::vector<std::uint8_t> bytes) {
        values[name] = RegistryValue{type, std::move(bytes)};
        return *this;
    }
    ValueReader reader() const {
        // The lambda captures this, so the FakeEntry must outlive any use of the reader.
        return [this](std::string_view name) -> std::optional<RegistryValue> {
            const auto it = values.find(std::string(name));
            // A missing name gives nullopt, the same as an absent registry value.
            return it == values.end() ? std::nullopt : std::optional(it->second);
        };
    }
};

// This lookup resolves no name, so no %name% text is expanded in these cases.
const core::EnvLookup no_env = [](std::string_view) { return std::optional<std::string>(); };

// Every entry is read as subkey Key under hklm64, which yields the id hklm64:Key.
std::optional<InstalledProgram> evaluate(const FakeEntry& entry, SeenSet& seen) {
    return evaluate_entry("hklm64", "Key", entry.reader(), no_env, seen);
}

TEST(EntryRules, AcceptanceRules) {
    struct Case {
        const char* what;
        FakeEntry entry;
        bool listed;
    };
    const auto base = [] { return FakeEntry{}.str("DisplayName", u"App").str("UninstallString", u"u.exe"); };
    // A string name plus any one of uninstall, quiet uninstall or install location lists an entry.
    // A blank name (spaces, ideographic space, tab), a DWORD name, blank commands or a quotes-only
    // location do not. SystemComponent hides the entry only as a little- or big-endian DWORD equal
    // to 1. ParentKeyName as text, even empty, hides it, and so does ParentDisplayName.
    // ReleaseType hides it only when exactly Hotfix or Update.
    const Case cases[] = {
        {"name and uninstall", base(), true},
        {"name and location only", FakeEntry{}.str("DisplayName", u"App").str("InstallLocation", u"C:\\A"),
         true},
        {"name and quiet only", FakeEntry{}.str("DisplayName", u"App").str("QuietUninstallString", u"q"),
         true},
        {"name only", FakeEntry{}.str("DisplayName", u"App"), false},
        {"blank name", FakeEntry{}.str("DisplayName", u" \u3000\t").str("UninstallString", u"u"), false},
        {"no name", FakeEntry{}.str("UninstallString", u"u"), false},
        {"numeric name",
         FakeEntry{}.raw("DisplayName", core::reg_dword, {1, 0, 0, 0}).str("UninstallString", u"u"), false},
        {"blank commands", FakeEntry{}.str("DisplayName", u"App").str("UninstallString", u"  "), false},
        {"quotes-only location", FakeEntry{}.str("DisplayName", u"App").str("InstallLocation", u" \"\" "),
         false},
        {"system component 1", base().raw("SystemComponent", core::reg_dword, {1, 0, 0, 0}), false},
        {"system component 2", base().raw("SystemComponent", core::reg_dword, {2, 0, 0, 0}), true},
        {"system component 1 as text", base().str("SystemComponent", u"1"), true},
        {"system component 1 big-endian",
         base().raw("SystemComponent", core::reg_dword_big_endian, {0, 0, 0, 1}), false},
        {"empty parent key", base().str("ParentKeyName", u""), false},
        {"parent display name", base().str("ParentDisplayName", u"Office"), false},
        {"parent key of numeric type", base().raw("ParentKeyName", core::reg_dword, {0, 0, 0, 0}), true},
        {"hotfix", base().str("ReleaseType", u"Hotfix"), false},
        {"update", base().str("ReleaseType", u"Update"), false},
        {"hotfix with blank", base().str("ReleaseType", u"Hotfix "), true},
        {"lower-case update", base().str("ReleaseType", u"update"), true},
        {"security update", base().str("ReleaseType", u"Security Update"), true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh SeenSet so an earlier accepted case cannot make a later one a
        // duplicate.
        SeenSet seen;
        EXPECT_EQ(evaluate(c.entry, seen).has_value(), c.listed) << c.what;
    }
}

// Text values are trimmed, including the ideographic space. A lone surrogate becomes the
// replacement character's UTF-8 bytes. The install date is trimmed and then rewritten, and the
// location loses its quotes but keeps its trailing backslash. A multi-string yields its first
// string, and an odd trailing byte is dropped. An all-ones DWORD reads as unsigned 4294967295.
TEST(EntryRules, ValuesAreConvertedAsStored) {
    const FakeEntry entry =
        FakeEntry{}
            .str("DisplayName", u"\u3000微信 ")
            .str("Publisher", u"A\xD800"
                              u"B")
            .str("DisplayVersion", u" 1.0 ")
            .str("InstallDate", u" 20240131 ")
            .str("InstallLocation", u" \"C:\\App\\\" ")
            .raw("UninstallString", core::reg_multi_sz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})
            .raw("QuietUninstallString", core::reg_sz, {'q', 0, 'x'}) // odd trailing byte
            .raw("EstimatedSize", core::reg_dword, {0xFF, 0xFF, 0xFF, 0xFF})
            .str("DisplayIcon", u"C:\\App\\app.exe,-101");
    SeenSet seen;
    const auto p = evaluate(entry, seen);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, "hklm64:Key");
    EXPECT_EQ(p->hive, "hklm64");
    EXPECT_EQ(p->name, "微信");
    EXPECT_EQ(p->publisher, "A\xEF\xBF\xBD"
                            "B");
    EXPECT_EQ(p->version, "1.0");
    EXPECT_EQ(p->installDate, "2024-01-31");
    EXPECT_EQ(p->installLocation, "C:\\App\\");
    EXPECT_EQ(p->uninstallString, "a");
    EXPECT_EQ(p->quietUninstallString, "q");
    EXPECT_EQ(p->estimatedSizeKb, 4294967295u);
    EXPECT_EQ(p->iconSource, "C:\\App\\app.exe");
    EXPECT_EQ(p->iconIndex, -101);
    EXPECT_FALSE(p->system);

    // A size is read only from a four-byte DWORD or big-endian DWORD. A QWORD, three bytes or
    // binary data give 0. Big-endian {0,0,1,0} is 0x100, which is 256.
    const std::pair<RegistryValue, std::uint64_t> sizes[] = {
        {{core::reg_qword, {1, 0, 0, 0, 0, 0, 0, 0}}, 0},
        {{core::reg_dword, {1, 0, 0}}, 0},
        {{core::reg_dword_big_endian, {0, 0, 1, 0}}, 256},
        {{core::reg_binary, {1, 0, 0, 0}}, 0},
    };
    for (const auto& [value, kb] : sizes) {
        FakeEntry e = FakeEntry{}.str("DisplayName", u"S").str("UninstallString", u"u");
        // Assigning over the map entry swaps in the raw RegistryValue without the string encoding.
        e.values["EstimatedSize"] = value;
        SeenSet s;
        EXPECT_EQ(evaluate(e, s)->estimatedSizeKb, kb);
    }
}

TEST(EntryRules, FirstOfDuplicatesWins) {
    const auto entry = [](const char16_t* version) {
        return FakeEntry{}
            .str("DisplayName", u"Dup")
            .str("DisplayVersion", version)
            .str("UninstallString", u"u");
    };
    SeenSet seen;
    EXPECT_TRUE(evaluate(entry(u"1.0"), seen));
    // The second entry trims to the same name and version as the first and is refused, while
    // version 2.0 differs and is listed.
    EXPECT_FALSE(evaluate(entry(u" 1.0"), seen)); // compared after trimming
    EXPECT_TRUE(evaluate(entry(u"2.0"), seen));
    // A skipped entry leaves no trace in the seen set.
    SeenSet fresh;
    EXPECT_FALSE(evaluate(entry(u"3.0").raw("SystemComponent", core::reg_dword, {1, 0, 0, 0}), fresh));
    // Only a listed entry is recorded, so a hidden one cannot block a later entry with the same
    // name and version.
    EXPECT_TRUE(fresh.empty());
}

TEST(DumpText, PrettyArrayWithLineFeed) {
    EXPECT_EQ(shell::dump_text({}), "[]\n");
    InstalledProgram p;
    p.id = "hkcu:A";
    p.name = "名\"\\\x01";
    p.hive = "hkcu";
    p.iconIndex = -1;
    p.system = true;
    EXPECT_EQ(shell::dump_text({p}),
              "[\n  {\n    \"id\": \"hkcu:A\",\n    \"name\": \"名\\\"\\\\\\u0001\",\n"
              "    \"publisher\": \"\",\n    \"version\": \"\",\n    \"installDate\": \"\",\n"
              "    \"installLocation\": \"\",\n    \"uninstallString\": \"\",\n"
              "    \"quietUninstallString\": \"\",\n    \"estimatedSizeKb\": 0,\n"
              "    \"hive\": \"hkcu\",\n    \"iconSource\": \"\",\n    \"iconIndex\": -1,\n"
              "    \"system\": true\n  }\n]\n");
    // The compact form has no spaces and the same key order and escapes as the pretty one.
    EXPECT_EQ(core::dump_compact(to_json(p)).substr(0, 30), "{\"id\":\"hkcu:A\",\"name\":\"名\\\"\\\\");
}

} // namespace
} // namespace pimbel::inventory
