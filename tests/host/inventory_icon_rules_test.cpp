// Which files are tried for a program's icon, and in which order.
#include <gtest/gtest.h>

#include "inventory/icon_alpha.h"
#include "inventory/icon_rules.h"

namespace pimbel::inventory {
namespace {

// Installer-likeness is read from the file name alone. unins000, an Updater suffix, reporter, an
// extensionless Setup and crashpad_handler count. A setup folder higher in the path does not, and
// a trailing backslash leaves no name to judge.
TEST(IconRules, InstallerLikeAndSystemRoot) {
    const std::pair<const char*, bool> installer[] = {
        {"C:\\App\\unins000.exe", true}, {"C:\\App\\MyAppUpdater.exe", true},
        {"C:\\App\\reporter.exe", true}, {"C:\\App\\App.exe", false},
        {"C:\\App\\Setup", true},        {"C:\\App\\", false},
        {"C:\\setup\\app.exe", false},   {"crashpad_handler.exe", true},
    };
    for (const auto& [path, expected] : installer) {
        EXPECT_EQ(is_installer_like(path), expected) << path;
    }
    EXPECT_TRUE(is_under_system_root("c:\\windows\\system32\\a.exe", "C:\\Windows"));
    // The system-root test is textual and case-insensitive, so C:\WindowsApps counts as below
    // C:\Windows while the same folder on D: does not.
    EXPECT_TRUE(is_under_system_root("C:\\WindowsApps\\x.exe", "C:\\Windows"));
    EXPECT_FALSE(is_under_system_root("D:\\Windows\\x.exe", "C:\\Windows"));
}

TEST(IconRules, CandidateOrder) {
    InstalledProgram p;
    p.name = "App";
    p.installLocation = "C:\\App";
    p.uninstallString = "\"C:\\App\\App.exe\" /uninstall";
    p.quietUninstallString = "MsiExec.exe /X{1}";
    const std::vector<FolderFile> files = {
        {"C:\\App\\unins000.exe", 1}, {"C:\\App\\App.exe", 2 << 20}, {"C:\\App\\tool.exe", 9 << 20},
        {"C:\\App\\readme.txt", 1},   {"C:\\App\\small.EXE", 10},    {"C:\\App\\AppHelper.exe", 1},
        {"C:\\App\\.exe", 50 << 20},
    };
    // In this order, the same-stem App.exe comes first, then the name-prefixed AppHelper.exe, then
    // tool.exe (9 MiB) ahead of small.EXE (10 bytes), then the uninstall command's exe and the
    // quiet command's first token. unins000, readme.txt and the nameless .exe are dropped.
    const std::vector<IconCandidate> expected = {
        {"C:\\App\\App.exe", 0},   {"C:\\App\\AppHelper.exe", 0}, {"C:\\App\\tool.exe", 0},
        {"C:\\App\\small.EXE", 0}, {"C:\\App\\App.exe", 0},       {"MsiExec.exe", 0},
    };
    EXPECT_EQ(icon_candidates(p, files, "C:\\Windows"), expected);

    // With an icon source set, no install folder and an uninstaller under the system root, the
    // icon source with its index is the only candidate, and -3 is kept as given.
    p.iconSource = "C:\\App\\app.ico";
    p.iconIndex = -3;
    p.installLocation = "";
    p.uninstallString = "C:\\Windows\\un.exe";
    p.quietUninstallString = "";
    EXPECT_EQ(icon_candidates(p, files, "C:\\Windows"),
              (std::vector<IconCandidate>{{"C:\\App\\app.ico", -3}}));
}

TEST(IconAlpha, TheMaskGivesTransparencyOnlyToPicturesWithoutAlpha) {
    using Bytes = std::vector<std::uint8_t>;
    // Two pixels: the mask is black (picture) for the first and white (transparent) for the second.
    const Bytes mask = {0, 0, 0, 0, 255, 255, 255, 0};
    // Pixels are four bytes with alpha last, and one nonzero alpha byte is enough to make
    // lacks_alpha false.
    EXPECT_TRUE(lacks_alpha({10, 20, 30, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(lacks_alpha({10, 20, 30, 0, 0, 0, 0, 1}));

    Bytes drawn = {10, 20, 30, 0, 0, 0, 0, 0};
    alpha_from_mask(drawn, mask);
    // The black mask pixel makes the first pixel opaque (alpha 255), and the white one leaves the
    // second at 0.
    EXPECT_EQ(drawn, (Bytes{10, 20, 30, 255, 0, 0, 0, 0}));

    // A mask of another size is not applied.
    Bytes other = {10, 20, 30, 0};
    // This is one pixel against a two-pixel mask, so the sizes differ and nothing changes.
    alpha_from_mask(other, mask);
    EXPECT_EQ(other, (Bytes{10, 20, 30, 0}));
}

} // namespace
} // namespace pimbel::inventory
