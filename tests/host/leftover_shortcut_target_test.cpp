/*
 * Feeds the shortcut reader hand-built .lnk bytes and checks the path it returns. The
 * read_shortcut_target tests cover several behaviours: joining the LinkInfo base path and suffix,
 * rebuilding a path from the ID list when LinkInfo gives nothing, and rejecting any structure
 * whose sizes or offsets leave the buffer. The read_shortcut tests pass a ShortcutSources bundle
 * holding a variable lookup, an ANSI decoder and an optional installer resolver. When several
 * sources could answer, they check which one wins: the base reader, the environment block,
 * code-page LinkInfo, long names in ID list extension blocks, or the installer. Both readers are
 * always called on a copy of the bytes held in a buffer of exactly their size.
 */
#include "leftover/shortcut_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/shortcut_bytes.h"

namespace pimbel::leftover {
namespace {

using namespace std::string_literals;
using namespace testing::shortcut_bytes;

// Returns no value for any name, so %Name% references in these paths stay exactly as written.
std::optional<std::string> no_variables(std::string_view) {
    return std::nullopt;
}

// The bytes live in a buffer of their exact size, so the sanitizer catches a read past the end.
std::optional<std::string> target(std::string_view bytes) {
    const std::vector<char> exact(bytes.begin(), bytes.end());
    return read_shortcut_target(std::string_view(exact.data(), exact.size()), no_variables);
}

// One expected outcome: the label tags failure output, and an empty target means the reader must
// find no path at all.
struct ShortcutCase {
    std::string label;
    std::string bytes;
    std::optional<std::string> target;
};

// Uses EXPECT rather than ASSERT, so every case runs and each mismatch is reported under its own
// label.
void expect_targets(const std::vector<ShortcutCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(target(c.bytes), c.target) << c.label;
    }
}

const std::string program_ids = id_list({computer(), volume("C:\\"), entry("Vendor", "Vendor", 0x31),
                                         entry("App", "App", 0x31), entry("app.exe", "app.exe")});

TEST(ReadShortcutTarget, JoinsTheLinkInfoBasePathAndSuffix) {
    expect_targets({
        {"base and suffix", header(link_info_flag) + link_info({"C:\\App", "x.exe"}), "C:\\App\\x.exe"},
        {"root base", header(link_info_flag) + link_info({"C:\\", "x.exe"}), "C:\\x.exe"},
        {"empty suffix", header(link_info_flag) + link_info({"C:\\App\\x.exe", ""}), "C:\\App\\x.exe"},
        {"trimmed", header(link_info_flag) + link_info({" \tC:\\A ", ""}), "C:\\A"},
        {"root alone is too short", header(link_info_flag) + link_info({"C:\\", ""}), std::nullopt},
        {"blank padded root", header(link_info_flag) + link_info({"  C:\\  ", ""}), std::nullopt},
        {"no local path flag",
         header(link_info_flag) + link_info({"C:\\App", "x.exe", std::nullopt, u"", 0x2}), std::nullopt},
        {"non-ASCII ANSI", header(link_info_flag) + link_info({"C:\\\xD3\xA6\xD3\xC3", "x.exe"}),
         std::nullopt},
        {"Unicode offsets", header(link_info_flag) + link_info({"C:\\??", "x.exe", u"C:\\应用", u"卸载.exe"}),
         "C:\\应用\\卸载.exe"},
        // Each surrogate unit stands alone, so even a valid pair becomes two replacement characters.
        {"surrogates", header(link_info_flag) + link_info({"C:\\x", "", u"C:\\\xD83D\xDE00.exe", u""}),
         "C:\\\uFFFD\uFFFD.exe"},
        // An ID list that the LinkInfo path wins over.
        {"LinkInfo first",
         header(id_list_flag | link_info_flag) + program_ids + link_info({"D:\\Other", "o.exe"}),
         "D:\\Other\\o.exe"},
    });
}

TEST(ReadShortcutTarget, UsesTheAnsiPathsWhenTheUnicodeBaseOffsetIsZero) {
    std::string info = link_info({"C:\\App", "x.exe", u"C:\\Wide", u"w.exe"});
    // Byte 28 of the LinkInfo is the Unicode base offset; zeroing it makes the reader join the
    // ANSI pair even though the wide strings are still in the buffer.
    put32(info, 28, 0);
    EXPECT_EQ(target(header(link_info_flag) + info), "C:\\App\\x.exe");
}

TEST(ReadShortcutTarget, ExpandsEnvironmentReferencesInLinkInfoPaths) {
    const std::string bytes = header(link_info_flag) + link_info({"%AppRoot%\\%Unset%", "x.exe"});
    // Only AppRoot is known: %AppRoot% becomes C:\Apps, while %Unset% keeps its percent signs in
    // the result.
    const auto lookup = [](std::string_view name) -> std::optional<std::string> {
        return name == "AppRoot" ? std::optional<std::string>("C:\\Apps") : std::nullopt;
    };
    EXPECT_EQ(read_shortcut_target(bytes, lookup), "C:\\Apps\\%Unset%\\x.exe");
}

TEST(ReadShortcutTarget, RebuildsThePathFromTheIdList) {
    // Two fixed items plus 30 Dir entries make exactly 32; items33 adds one more, which the cases
    // expect to be refused.
    std::vector<std::string> items32{computer(), volume("C:\\")};
    while (items32.size() < 32) {
        items32.push_back(entry("Dir", "Dir", 0x31));
    }
    std::vector<std::string> items33 = items32;
    items33.push_back(entry("Dir", "Dir", 0x31));
    std::string dirs = "C:\\Dir";
    // Starting at 3 appends 29 more Dir parts to the first one, giving the 30 folders that follow
    // the root and volume in items32.
    for (int i = 3; i < 32; ++i) {
        dirs += "\\Dir";
    }
    // The longest run has no UTF-16 form; of the two that have one, the longer wins.
    const std::string names = "\0Longest Of All\0AB\0Longer Name\0"s + utf16("AB") + utf16("Longer Name");
    // One and Two are both three characters long, and their UTF-16 forms come in the opposite
    // order; the expected One shows that a tie goes to the earlier ASCII run.
    const std::string tie = "\0One\0Two\0"s + utf16("Two") + utf16("One");

    // A later volume restarts the root but keeps the components read so far, so C:\, A1, d:\, b1
    // gives d:\A1\b1. A name may hold 255 bytes but not 256, and a name with '/' is refused. A
    // list that ends on its volume names no file and yields nothing.
    expect_targets({
        {"root, volume, folders, file", header(id_list_flag) + program_ids, "C:\\Vendor\\App\\app.exe"},
        {"no root folder item", header(id_list_flag) + id_list({volume("E:\\"), entry("a.txt", "a.txt")}),
         "E:\\a.txt"},
        {"a later volume replaces the root",
         header(id_list_flag) +
             id_list({volume("C:\\"), entry("A1", "A1"), volume("d:\\"), entry("b1", "b1")}),
         "d:\\A1\\b1"},
        {"volume text after a root is a component",
         header(id_list_flag) + id_list({volume("C:\\"), item(0x23, std::string("\x01\x02Share\x00x", 9))}),
         "C:\\Share"},
        {"volume text without a root",
         header(id_list_flag) + id_list({item(0x23, "Share"), entry("a1", "a1")}), std::nullopt},
        {"volume without text", header(id_list_flag) + id_list({item(0x2F, std::string(4, '\x01'))}),
         std::nullopt},
        {"longest name with a UTF-16 form",
         header(id_list_flag) + id_list({volume("C:\\"), item(0x32, names)}), "C:\\Longer Name"},
        {"earlier name on a tie", header(id_list_flag) + id_list({volume("C:\\"), item(0x32, tie)}),
         "C:\\One"},
        {"name without a UTF-16 form",
         header(id_list_flag) + id_list({volume("C:\\"), item(0x32, "app.exe")}), std::nullopt},
        {"name of 256 bytes",
         header(id_list_flag) +
             id_list({volume("C:\\"), entry(std::string(256, 'n'), std::string(256, 'n'))}),
         std::nullopt},
        {"name of 255 bytes",
         header(id_list_flag) +
             id_list({volume("C:\\"), entry(std::string(255, 'n'), std::string(255, 'n'))}),
         "C:\\" + std::string(255, 'n')},
        {"name with a separator", header(id_list_flag) + id_list({volume("C:\\"), entry("a/b", "a/b")}),
         std::nullopt},
        {"network item", header(id_list_flag) + id_list({item(0xC3, "\\\\server\\share")}), std::nullopt},
        {"volume only", header(id_list_flag) + id_list({computer(), volume("C:\\")}), std::nullopt},
        {"32 items", header(id_list_flag) + id_list(items32), dirs},
        {"33 items", header(id_list_flag) + id_list(items33), std::nullopt},
        // A LinkInfo path that cannot be read leaves the ID list to answer.
        {"non-ASCII ANSI falls back",
         header(id_list_flag | link_info_flag) + program_ids + link_info({"C:\\\xD3\xA6\xD3\xC3", "x.exe"}),
         "C:\\Vendor\\App\\app.exe"},
        {"missing LinkInfo falls back", header(id_list_flag | link_info_flag) + program_ids,
         "C:\\Vendor\\App\\app.exe"},
    });
}

TEST(ReadShortcutTarget, RejectsEveryOutOfBoundsStructure) {
    // good reads as C:\App\x.exe; each case below changes one field of it, or of the ID-list link,
    // so that the change is the only thing the reader can object to.
    const std::string good = header(link_info_flag) + link_info({"C:\\App", "x.exe"});
    // Patches a copy: wide writes a 32-bit value at the offset and otherwise a 16-bit one,
    // matching the width of the field being broken.
    const auto with = [](std::string bytes, std::size_t at, std::uint32_t value, bool wide = false) {
        wide ? put32(bytes, at, value) : put16(bytes, at, value);
        return bytes;
    };
    const auto cut = [](const std::string& bytes, std::size_t length) { return bytes.substr(0, length); };
    // LinkInfo of 28 bytes that announces Unicode offsets it has no room for.
    std::string short_unicode = header(link_info_flag) + std::string(28, '\0');
    // Byte 76 holds LinkInfoSize 28 and byte 80 holds a header size of 0x24, which promises
    // Unicode offsets at bytes 104 and 108. Byte 84 sets the local-path flag, and byte 92 points
    // the base at byte 96, where C:\A fills the last four bytes.
    put32(short_unicode, 76, 28);
    put32(short_unicode, 80, 0x24);
    put32(short_unicode, 84, 1);
    put32(short_unicode, 92, 20);
    short_unicode.replace(96, 4, "C:\\A");
    // Four more bytes and a LinkInfoSize of 32 make room for the Unicode base offset, 20 at byte
    // 104, but the Unicode suffix offset at byte 108 still lies past the LinkInfo.
    std::string unicode_offsets = short_unicode + std::string(4, '\0');
    put32(unicode_offsets, 76, 32);
    put32(unicode_offsets, 104, 20);
    const std::string program = header(id_list_flag) + program_ids;
    // An item of size 2 and one that runs past the end of the list.
    std::string tiny_item = program;
    // The list's size field sits at byte 76 and the first item at byte 78, so this offset is the
    // second item's size field.
    put16(tiny_item, 78 + computer().size(), 2);
    std::string long_item = program;
    // program_ids also holds the list's own size field, so the first item now claims more bytes
    // than the list has after it.
    put16(long_item, 78, static_cast<std::uint32_t>(program_ids.size()));

    // 75 bytes is one short of the 76-byte header. 77 bytes leaves a single byte where the
    // two-byte IDListSize must go. good.size() - 75 makes LinkInfoSize one byte more than what
    // remains. Only a bad suffix offset is forgiven, and the base is then returned alone.
    expect_targets({
        {"75 bytes", cut(good, 75), std::nullopt},
        {"empty", "", std::nullopt},
        {"wrong header size", with(good, 0, 0x4D, true), std::nullopt},
        {"no flags", with(good, 20, 0, true), std::nullopt},
        {"77 bytes with both flags", cut(header(id_list_flag | link_info_flag) + std::string(8, '\x1C'), 77),
         std::nullopt},
        {"LinkInfoSize 27", with(good, 76, 27, true), std::nullopt},
        {"LinkInfoSize past the end", with(good, 76, static_cast<std::uint32_t>(good.size() - 75), true),
         std::nullopt},
        {"LinkInfo cut short", cut(good, good.size() - 1), std::nullopt},
        {"base offset zero", with(good, 76 + 16, 0, true), std::nullopt},
        {"base offset past the end", with(good, 76 + 16, 0xFFFFFFFF, true), std::nullopt},
        {"suffix offset past the end is no suffix", with(good, 76 + 24, 0xFFFFFFF0, true), "C:\\App"},
        {"Unicode header past the end", short_unicode, std::nullopt},
        {"Unicode suffix offset past the end", unicode_offsets, std::nullopt},
        {"IDListSize past the end", with(program, 76, 0xFFFF), std::nullopt},
        {"IDListSize below three bytes of items", with(program, 76, 2), std::nullopt},
        {"item below three bytes", tiny_item, std::nullopt},
        {"item past the list", long_item, std::nullopt},
    });
}

TEST(ReadShortcutTarget, ReadsStringsUpToTheEndOfTheFile) {
    // The base path is the last thing in the file and has no terminator; the wide one ends on an odd byte.
    std::string ansi = header(link_info_flag) + link_info({"", ""});
    // A zero suffix offset means there is no suffix; the next two lines drop the last two bytes of
    // the LinkInfo and append the six bytes of C:\App.
    put32(ansi, 76 + 24, 0);
    ansi.resize(ansi.size() - 2);
    ansi.append("C:\\App");
    // Points the base offset at the appended text and stretches LinkInfoSize to the end of the
    // file, so no NUL byte follows the path.
    put32(ansi, 76 + 16, static_cast<std::uint32_t>(ansi.size() - 6 - 76));
    put32(ansi, 76, static_cast<std::uint32_t>(ansi.size() - 76));
    EXPECT_EQ(target(ansi), "C:\\App");

    std::string wide = header(link_info_flag) + link_info({"x", "", u"", u""});
    wide.resize(wide.size() - 4);
    // The wide base is pointed at the bytes about to be appended, and the Unicode suffix offset is
    // zeroed. LinkInfoSize keeps its old value, so the wide base starts inside the LinkInfo and
    // runs on past it. The final Z is half a UTF-16 unit, which the expected text leaves out.
    put32(wide, 76 + 28, static_cast<std::uint32_t>(wide.size() - 76));
    put32(wide, 76 + 32, 0);
    wide.append(utf16(u"C:\\宽")).push_back('Z');
    EXPECT_EQ(target(wide), "C:\\宽");
}

// --- The sources read when the steps above give no target ---

// A two-byte code page in miniature, standing in for the system's: ASCII as itself, a few GBK pairs
// ('应', '用', '程', '序', and 0x81 0x5C, whose second byte is a backslash in ASCII); anything else is
// invalid.
std::optional<std::string> gbk(std::string_view bytes) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"\xD3\xA6", "应"}, {"\xD3\xC3", "用"}, {"\xB3\xCC", "程"}, {"\xD0\xF2", "序"}, {"\x81\x5C", "丂"}};
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        // Bytes below 0x80 are copied one at a time; any other byte must begin one of the listed
        // pairs.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        // substr clips at the end, so a lead byte in the last position compares one byte against
        // the two-byte keys, matches none, and the whole text is refused.
        const auto found = std::find_if(pairs.begin(), pairs.end(),
                                        [&](const auto& p) { return bytes.substr(i, 2) == p.first; });
        if (found == pairs.end()) {
            return std::nullopt;
        }
        out += found->second;
        i += 2;
    }
    return out;
}

std::optional<std::string> windir(std::string_view name) {
    // %windir% is the only variable read_shortcut can expand in these tests; any other name is
    // left as written.
    return name == "windir" ? std::optional<std::string>("C:\\Windows") : std::nullopt;
}

// Every call the resolver gets, and the answer it gives.
struct Installer {
    std::vector<std::string> descriptors;
    AdvertisedTarget answer;
};

ShortcutSources sources(Installer* installer = nullptr, bool with_ansi = true) {
    // The resolver starts empty. with_ansi false passes an empty decoder, under which non-ASCII
    // LinkInfo yields nothing.
    ShortcutSources s{windir, with_ansi ? AnsiDecoder(gbk) : AnsiDecoder(), {}};
    if (installer != nullptr) {
        // The lambda keeps a raw pointer, so the Installer must outlive every read made with these
        // sources; each call records its descriptor before answering.
        s.advertised = [installer](std::string_view descriptor) {
            installer->descriptors.emplace_back(descriptor);
            return installer->answer;
        };
    }
    return s;
}

ShortcutTarget full(std::string_view bytes, const ShortcutSources& with) {
    const std::vector<char> exact(bytes.begin(), bytes.end());
    return read_shortcut(std::string_view(exact.data(), exact.size()), with);
}

// The default sources carry the windir lookup and the code-page decoder but no installer resolver.
std::optional<std::string> full_path(std::string_view bytes, const ShortcutSources& with = sources()) {
    return full(bytes, with).path;
}

void expect_full_targets(const std::vector<ShortcutCase>& cases, const ShortcutSources& with = sources()) {
    for (const auto& c : cases) {
        EXPECT_EQ(full_path(c.bytes, with), c.target) << c.label;
    }
}

// The ID list Windows writes for %windir%\system32\cmd.exe: short names in capitals, long names
// only as UTF-16 in extension blocks, so the ASCII rule finds no name for "Windows".
const std::string cmd_ids =
    id_list({computer(), volume("C:\\"), long_entry("WINDOWS", u"Windows", 9, 0x31),
             long_entry("System32", u"System32", 9, 0x31), long_entry("cmd.exe", u"cmd.exe")});

TEST(ReadShortcut, AnswersWhatTheBaseReaderAnswersBeforeAnyOtherSource) {
    // The installer would answer installed, so any call to it would show up in descriptors; the
    // final check proves that none of these links reached it.
    Installer installer{{}, {AdvertisedState::installed, "C:\\Installed\\app.exe"}};
    const std::string env = extra_data({environment_block("", u"%windir%\\notepad.exe")});
    const std::string darwin = extra_data({darwin_block("", u"descriptor")});
    // In the ANSI-suffix case the suffix byte is in the code page, yet the base reader's C:\App is
    // returned as is, without decoding.
    expect_full_targets(
        {
            {"LinkInfo over the environment block",
             header(link_info_flag | exp_string_flag) + link_info({"C:\\App", "x.exe"}) + env,
             "C:\\App\\x.exe"},
            {"ID list over the environment block", header(id_list_flag | exp_string_flag) + program_ids + env,
             "C:\\Vendor\\App\\app.exe"},
            {"ANSI suffix the base reader drops",
             header(link_info_flag) + link_info({"C:\\App", "\xD3\xA6.exe"}), "C:\\App"},
            {"LinkInfo over the installer",
             header(link_info_flag | darwin_flag) + link_info({"C:\\App", "x.exe"}) + darwin,
             "C:\\App\\x.exe"},
        },
        sources(&installer));
    EXPECT_TRUE(installer.descriptors.empty());
}

TEST(ReadShortcut, ReadsTheEnvironmentBlockUnicodeFormFirst) {
    // flags default to HasExpString alone, so each link is just the header plus one environment
    // block; passing 0 clears the flag.
    const auto env_link = [](const std::string& ansi, std::u16string_view wide,
                             std::uint32_t flags = exp_string_flag) {
        return header(flags) + extra_data({environment_block(ansi, wide)});
    };
    // StringData and another block before it, as the shell writes them.
    const std::string after_strings =
        header(exp_string_flag | has_name_flag | has_arguments_flag | unicode_flag) +
        string_field(u"命令提示符") + string_field(u"/k") +
        extra_data({known_folder_block(), environment_block("", u"%windir%\\cmd.exe")});
    const std::string ansi_strings = header(exp_string_flag | has_name_flag) + string_field(u"cmd", false) +
                                     extra_data({environment_block("%windir%\\cmd.exe", u"")});
    std::string bad_chain =
        header(exp_string_flag) + extra_data({known_folder_block(), environment_block("", u"C:\\x.exe")});
    // With no ID list or LinkInfo, the extra data starts at byte 76. This rewrites the first
    // block's size to 0x1C + 0x314 + 8, which ends beyond the bytes that follow it.
    put32(bad_chain, 76, 0x1C + 0x314 + 8);
    std::string odd_size = env_link("", u"C:\\x.exe");
    // Declares an environment block of 0x318 bytes and inserts four zero bytes after its usual
    // 0x314, so the chain still lines up and only the size is unexpected.
    put32(odd_size, 76, 0x318);
    odd_size.insert(76 + 0x314, 4, '\0');
    std::string no_nul = env_link("", u"");
    // The block's 8-byte header and 260-byte ANSI field come first, so the loop fills all 520
    // bytes of the Unicode field up to 0x314 and leaves it with no terminator.
    for (std::size_t k = 76 + 8 + 260; k < 76 + 0x314; ++k) {
        no_nul[k] = 'A';
    }

    // The Unicode form wins whenever it is not empty. The ANSI form goes through the decoder, so
    // bytes outside the code page give nothing. An unpaired surrogate rejects the block even
    // though its ANSI form is readable, while a valid pair becomes one four-byte character.
    expect_full_targets({
        {"Unicode form, expanded", env_link("", u"%windir%\\system32\\cmd.exe"),
         "C:\\Windows\\system32\\cmd.exe"},
        {"Unicode form over ANSI", env_link("C:\\ansi.exe", u"C:\\应用\\宽.exe"), "C:\\应用\\宽.exe"},
        {"ANSI form when the Unicode one is empty", env_link("%windir%\\a.exe", u""), "C:\\Windows\\a.exe"},
        {"ANSI form in the code page", env_link("C:\\\xD3\xA6\xD3\xC3\\x.exe", u""), "C:\\应用\\x.exe"},
        {"ANSI form outside the code page", env_link("C:\\\xFF\xFF\\x.exe", u""), std::nullopt},
        {"trimmed", env_link("", u"  C:\\t.exe\t"), "C:\\t.exe"},
        {"unset variable kept", env_link("", u"%NoSuch%\\x.exe"), "%NoSuch%\\x.exe"},
        {"too short", env_link("", u" C:\\ "), std::nullopt},
        {"both forms empty", env_link("", u""), std::nullopt},
        {"unpaired surrogate", env_link("C:\\a.exe", u"C:\\\xD800.exe"), std::nullopt},
        {"paired surrogates", env_link("", u"C:\\\xD83D\xDE00.exe"), "C:\\\U0001F600.exe"},
        {"no terminator in the Unicode form", no_nul, std::nullopt},
        {"without HasExpString", env_link("", u"C:\\x.exe", 0), std::nullopt},
        {"after Unicode StringData and another block", after_strings, "C:\\Windows\\cmd.exe"},
        {"after ANSI StringData", ansi_strings, "C:\\Windows\\cmd.exe"},
        {"a block before it runs past the end", bad_chain, std::nullopt},
        {"block of another size", odd_size, std::nullopt},
        {"ID list without names the ASCII rule finds",
         header(id_list_flag | exp_string_flag) + cmd_ids +
             extra_data({environment_block("", u"%windir%\\system32\\cmd.exe")}),
         "C:\\Windows\\system32\\cmd.exe"},
        {"after LinkInfo without a local path",
         header(link_info_flag | exp_string_flag) + link_info({"C:\\App", "x.exe", std::nullopt, u"", 0x2}) +
             extra_data({environment_block("", u"%windir%\\w.exe")}),
         "C:\\Windows\\w.exe"},
    });
}

TEST(ReadShortcut, DecodesNonAsciiLinkInfoPathsInTheSystemCodePage) {
    // With the code-page decoder, non-ASCII LinkInfo that read_shortcut_target refuses still
    // yields a path here.
    const std::string ansi_info =
        header(link_info_flag) + link_info({"C:\\\xD3\xA6\xD3\xC3", "\xB3\xCC\xD0\xF2.exe"});
    expect_full_targets({
        {"base and suffix", ansi_info, "C:\\应用\\程序.exe"},
        // Decoded apart, so a trailing byte that reads as a backslash in ASCII is no separator.
        {"trail byte 0x5C", header(link_info_flag) + link_info({"C:\\\x81\x5C", "x.exe"}), "C:\\丂\\x.exe"},
        {"invalid bytes", header(link_info_flag) + link_info({"C:\\\xFF\xFE", "x.exe"}), std::nullopt},
        {"after an ID list the ASCII rule cannot read",
         header(id_list_flag | link_info_flag) + id_list({volume("C:\\"), item(0x32, "\xD3\xA6.exe")}) +
             link_info({"C:\\\xD3\xA6.exe", ""}),
         "C:\\应.exe"},
    });
    // The same bytes without a decoder give no path, since no other source is present.
    EXPECT_EQ(full_path(ansi_info, sources(nullptr, false)), std::nullopt);
}

TEST(ReadShortcut, NamesIdListEntriesByTheLongNameOfTheirExtensionBlock) {
    const auto path_of = [](std::vector<std::string> entries) {
        entries.insert(entries.begin(), {computer(), volume("C:\\")});
        return header(id_list_flag) + id_list(entries);
    };
    // A block of another kind before the long name's.
    std::string two_blocks = long_entry("\xB3\xCC\xD0\xF2", u"程序");
    // The entry's last two bytes give the offset of its first extension block, and casting to
    // uint8_t reads just the low one, which is enough for an entry this short.
    const std::size_t first = static_cast<std::uint8_t>(two_blocks[two_blocks.size() - 2]);
    std::string other(0x10, '\x22');
    put16(other, 0, 0x10);
    put32(other, 4, 0xBEEF0026);
    // The 16-byte block goes in where the long-name block began. The entry size is then rewritten,
    // and the trailing offset is set to point at the new block, so the reader must step over it.
    two_blocks.insert(first, other);
    put16(two_blocks, 0, static_cast<std::uint32_t>(two_blocks.size()));
    put16(two_blocks, two_blocks.size() - 2, static_cast<std::uint32_t>(first));
    std::string outside = long_entry("\xB3\xCC\xD0\xF2", u"程序");
    // Points the trailing offset at the entry's own end, where no block can start.
    put16(outside, outside.size() - 2, static_cast<std::uint32_t>(outside.size()));
    std::string past_block = long_entry("\xB3\xCC\xD0\xF2", u"程序");
    // Writes 0x7FFF at byte 20 of the entry; this is the value behind the "block size past the
    // entry" case.
    put16(past_block, 14 + 6, 0x7FFF);

    std::string longest;
    // 255 copies of 长 take 765 bytes in UTF-8, yet the 255-unit case passes, so this limit counts
    // UTF-16 units, not bytes.
    for (int i = 0; i < 255; ++i) {
        longest += "长";
    }

    // Block versions 3, 7, 8 and 9 are read, and 5 is refused. The long name replaces the short
    // one. A name holding ':' or '\', a name of "..", or an unpaired surrogate gives no path.
    expect_full_targets({
        {"Windows 10 (version 9)",
         path_of({long_entry("PROGRA~1", u"Program Files", 9, 0x31),
                  long_entry("\xD3\xA6\xD3\xC3", u"应用", 9, 0x31),
                  long_entry("\xB3\xCC\xD0\xF2~1.EXE", u"程序 (x86).exe")}),
         "C:\\Program Files\\应用\\程序 (x86).exe"},
        {"Windows XP (version 3)", path_of({long_entry("\xD3\xA6\xD3\xC3", u"应用程序", 3)}), "C:\\应用程序"},
        {"Windows 7 (version 7)", path_of({long_entry("\xD3\xA6\xD3\xC3", u"应用程序", 7)}), "C:\\应用程序"},
        {"Windows 8 (version 8)", path_of({long_entry("\xD3\xA6\xD3\xC3", u"应用程序", 8)}), "C:\\应用程序"},
        {"an entry without a block keeps the ASCII rule",
         path_of({long_entry("\xD3\xA6\xD3\xC3", u"应用", 9, 0x31), entry("app.exe", "app.exe")}),
         "C:\\应用\\app.exe"},
        {"after a block of another kind", path_of({two_blocks}), "C:\\程序"},
        {"unknown version", path_of({long_entry("\xD3\xA6\xD3\xC3", u"应用", 5)}), std::nullopt},
        {"block offset outside the entry", path_of({outside}), std::nullopt},
        {"block size past the entry", path_of({past_block}), std::nullopt},
        {"name with a colon", path_of({long_entry("A", u"a:b")}), std::nullopt},
        {"name with a separator", path_of({long_entry("A", u"a\\b")}), std::nullopt},
        {"parent folder", path_of({long_entry("A", u"..")}), std::nullopt},
        {"unpaired surrogate", path_of({long_entry("A", u"\xDC00x")}), std::nullopt},
        {"255 units", path_of({long_entry("A", std::u16string(255, u'长'))}), "C:\\" + longest},
        {"256 units", path_of({long_entry("A", std::u16string(256, u'长'))}), std::nullopt},
    });
}

TEST(ReadShortcut, AsksWindowsInstallerAboutAdvertisedShortcuts) {
    const std::string descriptor = darwin_descriptor("{6D3F1B52-8A4C-4E0B-9B7A-2C5D1E6F7A80}", "Main",
                                                     "{3A9C5E71-2B4D-4F60-8E1A-7C3B5D9F0A12}");
    // The form Windows Installer itself decodes for these codes.
    ASSERT_EQ(descriptor, "B}Q,KXy+*AsBJyE[.t@QMain>zT3p6PdNSA.{'-7A=sl(");
    // Each ASCII char widens to one char16_t, so the Unicode field carries the same descriptor.
    const std::u16string wide(descriptor.begin(), descriptor.end());
    const std::string advertised =
        header(darwin_flag | exp_string_flag | unicode_flag) +
        extra_data({darwin_block(descriptor, wide), environment_block("", u"C:\\Env\\e.exe")});
    // Only the ANSI field holds a descriptor; the case expects it to reach the resolver unchanged.
    const std::string ansi_only = header(darwin_flag) + extra_data({darwin_block("ansi-descriptor", u"")});

    // state and answer_path set what the installer replies; path, removed and asked are what the
    // reader must produce.
    struct AdvertisedCase {
        std::string label;
        std::string bytes;
        AdvertisedState state;
        std::string answer_path;
        std::optional<std::string> path;
        bool removed;
        std::vector<std::string> asked;
    };
    // A removed answer sets product_removed and gives no path, and an installed answer with an
    // empty path gives none either. An empty descriptor, or a link without HasDarwinID, never
    // reaches the resolver.
    const std::vector<AdvertisedCase> cases = {
        {"installed",
         advertised,
         AdvertisedState::installed,
         "C:\\Program Files\\A\\app.exe",
         "C:\\Program Files\\A\\app.exe",
         false,
         {descriptor}},
        {"removed", advertised, AdvertisedState::removed, "", std::nullopt, true, {descriptor}},
        // The installer's word stands: the environment block is not read in its place.
        {"unknown", advertised, AdvertisedState::unknown, "", std::nullopt, false, {descriptor}},
        {"installed without a file",
         advertised,
         AdvertisedState::installed,
         "",
         std::nullopt,
         false,
         {descriptor}},
        {"ANSI descriptor", ansi_only, AdvertisedState::removed, "", std::nullopt, true, {"ansi-descriptor"}},
        {"without HasDarwinID",
         header(exp_string_flag) +
             extra_data({darwin_block(descriptor, wide), environment_block("", u"C:\\Env\\e.exe")}),
         AdvertisedState::removed,
         "",
         "C:\\Env\\e.exe",
         false,
         {}},
        {"empty descriptor",
         header(darwin_flag) + extra_data({darwin_block("", u"")}),
         AdvertisedState::removed,
         "",
         std::nullopt,
         false,
         {}},
    };
    for (const auto& c : cases) {
        // A fresh Installer for each case keeps the recorded descriptors from piling up across
        // cases.
        Installer installer{{}, {c.state, c.answer_path}};
        const ShortcutTarget target = full(c.bytes, sources(&installer));
        EXPECT_EQ(target.path, c.path) << c.label;
        EXPECT_EQ(target.product_removed, c.removed) << c.label;
        // The advertised flag must be true exactly when the resolver was asked.
        EXPECT_EQ(target.advertised, !c.asked.empty()) << c.label;
        EXPECT_EQ(installer.descriptors, c.asked) << c.label;
    }
    // Without a resolver the other sources answer.
    EXPECT_EQ(full_path(advertised), "C:\\Env\\e.exe");
}

} // namespace
} // namespace pimbel::leftover
