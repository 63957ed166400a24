#include "leftover/shortcut_target.h"

#include <gtest/gtest.h>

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

std::optional<std::string> no_variables(std::string_view) {
    return std::nullopt;
}

// The bytes live in a buffer of their exact size, so the sanitizer catches a read past the end.
std::optional<std::string> target(std::string_view bytes) {
    const std::vector<char> exact(bytes.begin(), bytes.end());
    return read_shortcut_target(std::string_view(exact.data(), exact.size()), no_variables);
}

struct Case {
    std::string label;
    std::string bytes;
    std::optional<std::string> target;
};

void expect_targets(const std::vector<Case>& cases) {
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
    put32(info, 28, 0);
    EXPECT_EQ(target(header(link_info_flag) + info), "C:\\App\\x.exe");
}

TEST(ReadShortcutTarget, ExpandsEnvironmentReferencesInLinkInfoPaths) {
    const std::string bytes = header(link_info_flag) + link_info({"%AppRoot%\\%Unset%", "x.exe"});
    const auto lookup = [](std::string_view name) -> std::optional<std::string> {
        return name == "AppRoot" ? std::optional<std::string>("C:\\Apps") : std::nullopt;
    };
    EXPECT_EQ(read_shortcut_target(bytes, lookup), "C:\\Apps\\%Unset%\\x.exe");
}

TEST(ReadShortcutTarget, RebuildsThePathFromTheIdList) {
    std::vector<std::string> items32{computer(), volume("C:\\")};
    while (items32.size() < 32) {
        items32.push_back(entry("Dir", "Dir", 0x31));
    }
    std::vector<std::string> items33 = items32;
    items33.push_back(entry("Dir", "Dir", 0x31));
    std::string dirs = "C:\\Dir";
    for (int i = 3; i < 32; ++i) {
        dirs += "\\Dir";
    }
    // The longest run has no UTF-16 form; of the two that have one, the longer wins.
    const std::string names = "\0Longest Of All\0AB\0Longer Name\0"s + utf16("AB") + utf16("Longer Name");
    const std::string tie = "\0One\0Two\0"s + utf16("Two") + utf16("One");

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
    const std::string good = header(link_info_flag) + link_info({"C:\\App", "x.exe"});
    const auto with = [](std::string bytes, std::size_t at, std::uint32_t value, bool wide = false) {
        wide ? put32(bytes, at, value) : put16(bytes, at, value);
        return bytes;
    };
    const auto cut = [](const std::string& bytes, std::size_t length) { return bytes.substr(0, length); };
    // LinkInfo of 28 bytes that announces Unicode offsets it has no room for.
    std::string short_unicode = header(link_info_flag) + std::string(28, '\0');
    put32(short_unicode, 76, 28);
    put32(short_unicode, 80, 0x24);
    put32(short_unicode, 84, 1);
    put32(short_unicode, 92, 20);
    short_unicode.replace(96, 4, "C:\\A");
    std::string unicode_offsets = short_unicode + std::string(4, '\0');
    put32(unicode_offsets, 76, 32);
    put32(unicode_offsets, 104, 20);
    const std::string program = header(id_list_flag) + program_ids;
    // An item of size 2 and one that runs past the end of the list.
    std::string tiny_item = program;
    put16(tiny_item, 78 + computer().size(), 2);
    std::string long_item = program;
    put16(long_item, 78, static_cast<std::uint32_t>(program_ids.size()));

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
    put32(ansi, 76 + 24, 0);
    ansi.resize(ansi.size() - 2);
    ansi.append("C:\\App");
    put32(ansi, 76 + 16, static_cast<std::uint32_t>(ansi.size() - 6 - 76));
    put32(ansi, 76, static_cast<std::uint32_t>(ansi.size() - 76));
    EXPECT_EQ(target(ansi), "C:\\App");

    std::string wide = header(link_info_flag) + link_info({"x", "", u"", u""});
    wide.resize(wide.size() - 4);
    put32(wide, 76 + 28, static_cast<std::uint32_t>(wide.size() - 76));
    put32(wide, 76 + 32, 0);
    wide.append(utf16(u"C:\\宽")).push_back('Z');
    EXPECT_EQ(target(wide), "C:\\宽");
}

} // namespace
} // namespace pimbel::leftover
