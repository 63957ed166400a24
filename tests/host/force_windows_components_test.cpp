/*
 * Checks that check_canonical_path refuses a folder sitting directly below a Program Files root or
 * a Common Files folder when its name marks it as a Windows component, while deeper, differently
 * named or elsewhere-rooted folders pass. Each case path is wrapped by verbatim and checked
 * against one fixed PolicyRoots value. The verdict is folded into either the word "pass" or its
 * refusal text, so one comparison covers both outcomes.
 */
#include "common/verbatim_path.h"
#include "force/deletion_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimbel::force {
namespace {

using testing::verbatim;

TEST(WindowsComponentFolders, BelowProgramFilesAndCommonFilesAreRefused) {
    // The brace groups fill PolicyRoots in declaration order, and the third is left empty. The
    // fourth lists both Program Files roots and both Common Files folders, which are the parents
    // the refused cases sit under. ProgramData appears only in the first group, and its case
    // passes.
    const PolicyRoots roots{
        {verbatim("C:\\Program Files"), verbatim("C:\\Program Files (x86)"), verbatim("C:\\ProgramData")},
        {verbatim("C:\\"), verbatim("D:\\")},
        {},
        {verbatim("C:\\Program Files"), verbatim("C:\\Program Files (x86)"),
         verbatim("C:\\Program Files\\Common Files"), verbatim("C:\\Program Files (x86)\\Common Files")},
    };
    struct Case {
        std::string path;
        std::string expected;
    };
    // The refusal names only the folder directly below the root. For example, ...\Windows Media
    // Player\Skins reports "Windows Media Player" and ...\Common Files\Microsoft Shared\VC reports
    // "Microsoft Shared". The name keeps the letter case of the path.
    const std::vector<Case> cases = {
        {"C:\\Program Files\\Windows Media Player", "「Windows Media Player」是系统组件目录，已拒绝操作"},
        {"C:\\Program Files\\Windows Media Player\\Skins",
         "「Windows Media Player」是系统组件目录，已拒绝操作"},
        {"C:\\Program Files (x86)\\Windows Mail", "「Windows Mail」是系统组件目录，已拒绝操作"},
        {"C:\\Program Files\\windows sidebar", "「windows sidebar」是系统组件目录，已拒绝操作"},
        {"C:\\Program Files\\Microsoft Update Health Tools",
         "「Microsoft Update Health Tools」是系统组件目录，已拒绝操作"},
        {"C:\\Program Files\\WindowsPowerShell\\Modules", "「WindowsPowerShell」是系统组件目录，已拒绝操作"},
        {"C:\\Program Files\\Common Files\\microsoft shared",
         "「microsoft shared」是系统组件目录，已拒绝操作"},
        {"C:\\Program Files (x86)\\Common Files\\Microsoft Shared\\VC",
         "「Microsoft Shared」是系统组件目录，已拒绝操作"},
        // The existing refusals keep their texts.
        {"C:\\Program Files\\Windows NT", "「Windows NT」属于系统/共享目录，已拒绝操作"},
        {"C:\\Program Files\\Windows Defender", "「Windows Defender」属于系统/共享目录，已拒绝操作"},
        {"C:\\Program Files\\Microsoft", "「Microsoft」属于系统/共享目录，已拒绝操作"},
        // Only folders directly below Program Files or Common Files, named so.
        {"C:\\Program Files\\Vendor\\Windows Tools", "pass"},
        {"C:\\Program Files\\Common Files\\Vendor", "pass"},
        {"C:\\Program Files\\WindowsBlinds", "pass"},
        {"C:\\Program Files\\Microsofty Paint", "pass"},
        {"C:\\ProgramData\\Windows Live Mail Converter", "pass"},
        {"D:\\Windows Games", "pass"},
    };
    for (const Case& c : cases) {
        const PathVerdict verdict = check_canonical_path(verbatim(c.path), roots);
        // The path is streamed into the failure message so a mismatch names its case.
        EXPECT_EQ(verdict.passed() ? "pass" : verdict.refusal(), c.expected) << c.path;
    }
}

} // namespace
} // namespace pimbel::force
