/*
 * Tests name normalisation and the match keys built from a program's identity. normalize_name
 * keeps only Unicode letters and numbers, lower-cased. build_match_keys gathers keys from the
 * name, the publisher, the install folder and the executables through the same rules as
 * add_match_key. name_matches decides whether a folder or key name belongs to those keys.
 */
#include "core/normalize.h"
#include "leftover/match_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::leftover {
namespace {

using Keys = std::vector<std::string>;

TEST(NormalizeName, KeepsUnicodeAlphanumericsLowerCased) {
    struct Case {
        std::string name;
        std::string normalized;
    };
    const std::vector<Case> cases = {
        {"Program Files (x86)", "programfilesx86"},
        {"Tencent", "tencent"},
        {"QQ音乐", "qq音乐"},
        {"7-Zip", "7zip"},
        {"Foo-Bar", "foobar"},
        {"foo bar", "foobar"},
        {"FOOBAR", "foobar"},
        {"  ()-_.,!@#\t\n  ", ""},
        {"", ""},
        {"腾讯科技(深圳)有限公司", "腾讯科技深圳有限公司"},
        {"ÄÖÜ Straße", "äöüstraße"},
        {"ΣΑΣ", "σασ"},       // no final-sigma context rule
        {"İ", "i\xCC\x87"},   // full mapping: two characters
        {"x\xFF\xC3y", "xy"}, // ill-formed bytes are dropped
        {"①½٣", "①½٣"},       // numerics of every kind are kept
        {"a\xE2\x80\x8B"
         "b",
         "ab"}, // zero-width space is not alphanumeric
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::normalize_name(c.name), c.normalized) << c.name;
    }
    // Size counts UTF-8 bytes: two ASCII letters and two three-byte CJK characters make 8, the
    // unit the key length rules use.
    EXPECT_EQ(core::normalize_name("QQ音乐").size(), 8u);
}

TEST(BuildMatchKeys, CollectsDistinctKeysInOrder) {
    struct Case {
        const char* what;
        ProgramIdentity identity;
        Keys keys;
    };
    // The whole name comes first, then its pieces, then the publisher and its pieces, each key
    // only once. In the WeChat row the name's piece wechat already covers the folder and the icon,
    // and the uninstaller's name is a stop word, leaving three keys.
    const std::vector<Case> cases = {
        {"the WeChat example",
         {"WeChat 3.9", "Tencent", "C:\\Program Files\\Tencent\\WeChat",
          "\"C:\\Program Files\\Tencent\\WeChat\\Uninstall.exe\"",
          "C:\\Program Files\\Tencent\\WeChat\\WeChat.exe"},
         {"wechat39", "wechat", "tencent"}},
        {"stop words are whole keys only", {"Uninstall Tool", "", "", "", ""}, {"uninstalltool"}},
        {"a non-ASCII publisher adds nothing", {"QQ音乐", "腾讯科技(深圳)有限公司", "", "", ""}, {"qq音乐"}},
        {"an ASCII publisher adds itself and its words",
         {"Office", "Microsoft Corporation", "", "", ""},
         {"office", "microsoftcorporation", "microsoft", "corporation"}},
        {"only .exe and .EXE are removed from executable names",
         {"", "", "", "C:\\A\\App.Exe /S", "\"C:\\B\\Gizmo.EXE\""},
         {"appexe", "gizmo"}},
        {"every trailing .exe goes first, then every trailing .EXE",
         {"", "", "", "C:\\A\\Zed.EXE.exe.exe", "C:\\B\\Kit.exe.EXE"},
         {"zed", "kitexe"}},
        {"install folder with quotes and a trailing separator",
         {"", "", " \"D:\\Tools\\Foo Bar\\\" ", "", ""},
         {"foobar"}},
        {"a drive install folder and MsiExec give nothing",
         {"", "", "C:\\", "MsiExec.exe /X{1234}", "app.exe,0"},
         {"msiexec"}},
        {"one CJK character is a key of exactly 3 bytes", {"微", "", "", "", ""}, {"微"}},
        {"punctuation only yields no key", {"-- (+) --", "", "", "", ""}, {}},
        {"pieces split at every non-alphanumeric character",
         {"Foo-Bar  Baz_Qux", "", "", "", ""},
         {"foobarbazqux", "foo", "bar", "baz", "qux"}},
    };
    // Zed.EXE.exe.exe loses both .exe endings, then .EXE, leaving zed. Kit.exe.EXE has no .exe
    // ending at first, loses .EXE and keeps .exe, giving kitexe.
    for (const auto& c : cases) {
        EXPECT_EQ(build_match_keys(c.identity), c.keys) << c.what;
    }
}

// Candidates are normalised before being judged. Anything under three bytes (ab), a stop word
// (setup, x64, uninstall) or a form already present (FOOBAR, foo bar after Foo-Bar) is dropped. AB
// C becomes abc and is kept.
TEST(AddMatchKey, RejectsShortStopAndRepeatedKeys) {
    Keys keys;
    for (const char* candidate :
         {"ab", "Foo-Bar", "FOOBAR", "foo bar", "Setup", "x64", "Uninstall", "AB C"}) {
        add_match_key(keys, candidate);
    }
    EXPECT_EQ(keys, (Keys{"foobar", "abc"}));
}

// A name matches a key exactly or, when both are longer than three bytes, when either begins with
// the other. Names such as Microsoft, Programs, Temp, Common and Low never match on their own, and
// one matching key in the list is enough.
TEST(NameMatches, AppliesExactAndPrefixRules) {
    struct Case {
        std::string name;
        Keys keys;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"WeChat", {"wechat"}, true},
        {"WeChat Files", {"wechat"}, true},
        {"We", {"wechat"}, false},
        {"Tencent", {"tencentgames"}, true}, // the key begins with the name
        {"WeCha", {"wechat"}, true},         // likewise
        {"abcd", {"abc"}, false},            // a 3-byte key matches only exactly
        {"abc", {"abcd"}, false},            // a 3-byte name matches only exactly
        {"abc", {"abc"}, true},
        {"微", {"微"}, true},
        {"微信", {"微"}, false},
        {"微", {"微信"}, false},
        {"微信", {"微信"}, true},
        {"微信文件", {"微信"}, true},        // 6-byte key: prefix rules apply
        {"Microsoft", {"microsoft"}, false}, // protected, whatever the keys
        {"Microsoft Office", {"microsoft"}, true},
        {"Programs", {"programs"}, false},
        {"Temp", {"temp"}, false},
        {"Common", {"common"}, false},
        {"Low", {"low"}, false},
        {"QQ", {"qq"}, false}, // shorter than 3 bytes
        {"!!!", {""}, false},
        {"Foo", {}, false},
        {"Other", {"abc", "oth"}, false},
        {"Other", {"abc", "othe"}, true}, // any key in the list may match
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_matches(c.name, c.keys), c.matches) << c.name;
    }
}

} // namespace
} // namespace pimbel::leftover
