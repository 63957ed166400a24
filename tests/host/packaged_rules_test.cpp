/*
 * Checks the rules for packaged apps by feeding literal inputs and comparing against exact
 * outputs. It covers which package full names parse, and that only those yield a removal command
 * or script. It covers how a JSON package listing is read and each entry classed as listed or
 * removable. It covers how an app record falls back from manifest texts to the identity and the
 * publisher subject, how resource references become indirect sources, and which scaled logo file
 * is picked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packaged/logo_choice.h"
#include "packaged/package_identity.h"
#include "packaged/package_listing.h"
#include "packaged/resource_reference.h"

namespace pimbel::packaged {
namespace {

// A well-formed full name reused across the tests. Its underscore-separated fields are name,
// four-part version, architecture, an empty resource id (hence the double underscore) and a
// thirteen-character publisher id.
constexpr const char* calculator = "Microsoft.WindowsCalculator_11.2210.0.0_x64__8wekyb3d8bbwe";

TEST(PackageIdentityTest, FullNamesFollowTheGrammar) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Each invalid case breaks one field of the grammar: the version part count, the 65535 ceiling
    // per part, the architecture, the publisher id alphabet, the publisher id length, a
    // two-character name, or the field count.
    const Case cases[] = {
        {calculator, true},
        {"Contoso.App_1.0.0.0_neutral_split.scale-200_8wekyb3d8bbwe", true},
        {"Contoso.App_65535.0.0.1_ARM64__8wekyb3d8bbwe", true},
        {"Contoso.App_1.0.0_x64__8wekyb3d8bbwe", false},       // three version parts
        {"Contoso.App_1.0.0.65536_x64__8wekyb3d8bbwe", false}, // part above 65535
        {"Contoso.App_1.0.0.0_sparc__8wekyb3d8bbwe", false},   // no such architecture
        {"Contoso.App_1.0.0.0_x64__8wekyb3d8bbwI", false},     // publisher id outside base32
        {"Contoso.App_1.0.0.0_x64__8wekyb3d8bbw", false},      // twelve characters
        {"Co_1.0.0.0_x64__8wekyb3d8bbwe", false},              // name too short
        {"Contoso.App_1.0.0.0_x64_8wekyb3d8bbwe", false},      // four parts
        {"", false},
        // Hostile: each would change the command if it reached PowerShell unchecked.
        {"Contoso.App'; Remove-Item C:\\ -Recurse; '_1.0.0.0_x64__8wekyb3d8bbwe", false},
        {"Contoso.App\u2019_1.0.0.0_x64__8wekyb3d8bbwe", false},
        {"Contoso.App_1.0.0.0_x64__8wekyb3d8bbwe\n", false},
        {"Contoso App_1.0.0.0_x64__8wekyb3d8bbwe", false},
        {"Contoso.App_1.0.0.0_x64_$(calc)_8wekyb3d8bbwe", false},
    };
    // All three entry points are checked per case, so for every case here a name the parser
    // rejects also yields no command and no script.
    for (const Case& c : cases) {
        EXPECT_EQ(parse_package_full_name(c.text).has_value(), c.valid) << c.text;
        EXPECT_EQ(removal_command(c.text).has_value(), c.valid) << c.text;
        EXPECT_EQ(removal_script(c.text).has_value(), c.valid) << c.text;
    }
    // The resource id may itself contain a dot and a hyphen, and the neutral architecture is
    // accepted alongside named ones.
    const auto parts = parse_package_full_name("Contoso.App_1.2.3.4_neutral_split.scale-200_8wekyb3d8bbwe");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->name, "Contoso.App");
    EXPECT_EQ(parts->version, "1.2.3.4");
    EXPECT_EQ(parts->architecture, "neutral");
    EXPECT_EQ(parts->resource_id, "split.scale-200");
    // The family name keeps only the name and the publisher id joined by one underscore, dropping
    // version, architecture and resource id.
    EXPECT_EQ(family_name_of(*parts), "Contoso.App_8wekyb3d8bbwe");
    EXPECT_TRUE(is_package_family_name("Contoso.App_8wekyb3d8bbwe"));
    // A family name with an extra field is rejected, as is one whose name part holds parent-folder
    // steps and backslashes.
    EXPECT_FALSE(is_package_family_name("Contoso.App_8wekyb3d8bbwe_x"));
    EXPECT_FALSE(is_package_family_name("..\\..\\Windows_8wekyb3d8bbwe"));
}

TEST(PackageIdentityTest, RemovalQuotesTheFullNameAndIdsRoundTrip) {
    // The full name is wrapped in single quotes; the validity cases above reject names carrying an
    // apostrophe or a typographic quote, which could otherwise end the quoting early.
    EXPECT_EQ(*removal_command(calculator), std::string("Remove-AppxPackage -Package '") + calculator + "'");
    const std::string script = *removal_script(calculator);
    // The script need only contain the command followed by -ErrorAction Stop, which makes a failed
    // removal a terminating PowerShell error instead of a warning the script carries on past.
    EXPECT_NE(script.find(*removal_command(calculator) + " -ErrorAction Stop"), std::string::npos);
    EXPECT_EQ(store_app_id(calculator), std::string("appx:") + calculator);
    // store_app_identity is checked against a bare full name, a different prefix and an invalid
    // name after the right prefix, and rejects all three; only the id built by store_app_id
    // passes.
    EXPECT_TRUE(store_app_identity(store_app_id(calculator)));
    EXPECT_FALSE(store_app_identity(calculator));
    EXPECT_FALSE(store_app_identity("hklm64:Contoso.App_1.0.0.0_x64__8wekyb3d8bbwe"));
    EXPECT_FALSE(store_app_identity("appx:Contoso.App'_1.0.0.0_x64__8wekyb3d8bbwe"));
}

TEST(PackageListingTest, ReadsTheListingAndPlacesEachPackage) {
    // The shape ConvertTo-Json writes: enums as numbers, one object per package.
    const std::string json = std::string(R"([
      {"Name":"Microsoft.WindowsCalculator","Publisher":"CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond",
       "PackageFullName":")") +
                             calculator + R"(","InstallLocation":"C:\\Program Files\\WindowsApps\\calc",
       "IsFramework":false,"IsResourcePackage":false,"IsBundle":false,"NonRemovable":false,"SignatureKind":3,"Status":0},
      {"Name":"Microsoft.VCLibs.140.00","PackageFullName":"Microsoft.VCLibs.140.00_14.0.30704.0_x64__8wekyb3d8bbwe",
       "IsFramework":true,"SignatureKind":3,"Status":0},
      {"Name":"Microsoft.Windows.ShellExperienceHost","PackageFullName":"Microsoft.Windows.ShellExperienceHost_10.0.19041.1_neutral_neutral_cw5n1h2txyewy",
       "IsFramework":false,"NonRemovable":true,"SignatureKind":4,"Status":0},
      {"Name":"Contoso.Lang","PackageFullName":"Contoso.Lang_1.0.0.0_neutral_split.language-de_8wekyb3d8bbwe","IsResourcePackage":true},
      {"Name":"Contoso.Off","PackageFullName":"Contoso.Off_1.0.0.0_x64__8wekyb3d8bbwe","Status":8},
      {"Name":"Contoso.Staged","PackageFullName":"Contoso.Staged_1.0.0.0_x64__8wekyb3d8bbwe","Status":"Ok","IsPartiallyStaged":true},
      {"Name":"Evil","PackageFullName":"Evil'; calc; '_1.0.0.0_x64__8wekyb3d8bbwe"},
      {"Name":"Contoso.Sys","PackageFullName":"Contoso.Sys_2.0.0.0_x86__8wekyb3d8bbwe","SignatureKind":"System"}
    ])";
    // Eight objects go in; the entry whose full name fails the grammar is dropped on its own
    // rather than failing the whole parse.
    const auto entries = parse_package_listing(json);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 7U); // the hostile name is dropped
    struct Expect {
        const char* name;
        bool listed;
        bool removable;
    };
    // The expectations follow input order. Framework, resource, Status 8 and partially staged
    // packages are read but not listed. NonRemovable true, or a SignatureKind given as the name
    // System, gives an entry that is listed but not removable. Entries missing most fields are
    // still read, and Status and SignatureKind are accepted both as numbers and as names.
    const Expect expected[] = {
        {"Microsoft.WindowsCalculator", true, true},
        {"Microsoft.VCLibs.140.00", false, true},
        {"Microsoft.Windows.ShellExperienceHost", true, false},
        {"Contoso.Lang", false, true},
        {"Contoso.Off", false, true},
        {"Contoso.Staged", false, true},
        {"Contoso.Sys", true, false},
    };
    for (std::size_t i = 0; i < entries->size(); ++i) {
        EXPECT_EQ((*entries)[i].identity.name, expected[i].name);
        EXPECT_EQ(is_listed_package((*entries)[i]), expected[i].listed) << expected[i].name;
        EXPECT_EQ(is_removable_package((*entries)[i]), expected[i].removable) << expected[i].name;
    }

    // One package is an object, no package no output; anything else is not a listing.
    const auto single =
        parse_package_listing(R"({"PackageFullName":"Contoso.One_1.0.0.0_x64__8wekyb3d8bbwe"})");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->size(), 1U);
    // Whitespace-only output is an empty listing rather than a failure, so the dereference here is
    // expected to succeed.
    EXPECT_TRUE(parse_package_listing(" \r\n")->empty());
    EXPECT_FALSE(parse_package_listing("Get-AppxPackage : not recognised"));
    EXPECT_FALSE(parse_package_listing("42"));
}

// store_app_record is given the entry, the display texts read from the manifest, a logo path and
// an install date, and builds the record shown to the page.
TEST(PackageListingTest, RecordsCarryTheManifestTextsOrFallBack) {
    const auto entries = parse_package_listing(
        std::string(R"([{"PackageFullName":")") + calculator +
        R"(","Publisher":"CN=\"Microsoft, Inc\", O=Microsoft","InstallLocation":"C:\\Apps\\calc","NonRemovable":true}])");
    ASSERT_TRUE(entries && entries->size() == 1);
    const PackageEntry& entry = entries->front();
    // The display name carries surrounding spaces, which the record trims away.
    const auto record = store_app_record(entry, {"  计算器 ", "Microsoft Corporation"},
                                         "C:\\Apps\\calc\\Assets\\a.png", "2024-03-01");
    EXPECT_EQ(record.id, std::string("appx:") + calculator);
    EXPECT_EQ(record.name, "计算器");
    EXPECT_EQ(record.publisher, "Microsoft Corporation");
    // The listing has no version field, so the version here can only come from the parsed full
    // name.
    EXPECT_EQ(record.version, "11.2210.0.0");
    EXPECT_EQ(record.installDate, "2024-03-01");
    EXPECT_EQ(record.installLocation, "C:\\Apps\\calc");
    EXPECT_EQ(record.uninstallString, *removal_command(calculator));
    EXPECT_EQ(record.hive, "appx");
    EXPECT_EQ(record.iconSource, "C:\\Apps\\calc\\Assets\\a.png");
    // NonRemovable true in the listing is what marks this record as system.
    EXPECT_TRUE(record.system);

    const auto bare = store_app_record(entry, {}, "", "");
    EXPECT_EQ(bare.name, "Microsoft.WindowsCalculator");
    // With no manifest texts the name falls back to the identity name, and the publisher to the
    // subject's CN with its quotes removed and the comma inside them kept.
    EXPECT_EQ(bare.publisher, "Microsoft, Inc");
    // The CN is found wherever it sits in the subject; a subject without one gives an empty
    // string.
    EXPECT_EQ(subject_common_name("O=Contoso, CN=Contoso Ltd"), "Contoso Ltd");
    EXPECT_EQ(subject_common_name("O=Contoso"), "");
}

// The scheme is matched without regard to case. A bare key is placed under Resources, a path with
// or without a leading slash is used as given, and a reference already naming the package is kept.
// An empty key or plain text yields no source.
TEST(ResourceReferenceTest, BuildsTheIndirectSource) {
    struct Case {
        const char* text;
        const char* source; // nullptr: none
    };
    const Case cases[] = {
        {"ms-resource:AppName", "@{Full?ms-resource://Contoso.App/Resources/AppName}"},
        {"MS-RESOURCE:AppName", "@{Full?ms-resource://Contoso.App/Resources/AppName}"},
        {"ms-resource:Strings/AppName", "@{Full?ms-resource://Contoso.App/Strings/AppName}"},
        {"ms-resource:/Strings/AppName", "@{Full?ms-resource://Contoso.App/Strings/AppName}"},
        {"ms-resource://Contoso.App/Resources/X", "@{Full?ms-resource://Contoso.App/Resources/X}"},
        {"ms-resource:", nullptr},
        {"Calculator", nullptr},
    };
    for (const Case& c : cases) {
        // The first argument appears before the question mark and the second becomes the host part
        // of the reference.
        const auto source = indirect_resource_source("Full", "Contoso.App", c.text);
        if (c.source == nullptr) {
            EXPECT_FALSE(source) << c.text;
        } else {
            ASSERT_TRUE(source) << c.text;
            EXPECT_EQ(*source, c.source);
        }
    }
    // Leading whitespace does not stop a reference from being recognised.
    EXPECT_TRUE(is_resource_reference(" ms-resource:X"));
    EXPECT_FALSE(is_resource_reference("Calculator"));
}

// Only scale variants of the base name count, compared without case; the targetsize variant, other
// stems and a non-numeric scale are ignored.
TEST(LogoChoiceTest, PicksTheNearestScale) {
    const std::vector<std::string> all = {"StoreLogo.scale-100.png", "StoreLogo.scale-150.png",
                                          "storelogo.scale-400.PNG", "StoreLogo.targetsize-48.png",
                                          "Other.scale-200.png",     "StoreLogo.scale-x.png"};
    // For 200 the candidates are 100, 150 and 400; they lie 100, 50 and 200 away, so 150 wins.
    EXPECT_EQ(choose_logo_file("StoreLogo.png", all, 200), "StoreLogo.scale-150.png");
    // The exact match wins despite its lower-case stem and upper-case extension.
    EXPECT_EQ(choose_logo_file("StoreLogo.png", all, 400), "storelogo.scale-400.PNG");
    EXPECT_EQ(choose_logo_file("StoreLogo.png", all, 100), "StoreLogo.scale-100.png");
    // Equally near: the larger one draws sharper.
    EXPECT_EQ(choose_logo_file("StoreLogo.png", {"StoreLogo.scale-100.png", "StoreLogo.scale-300.png"}, 200),
              "StoreLogo.scale-300.png");
    // The plain file is returned here in preference to the scale-400 variant.
    EXPECT_EQ(choose_logo_file("StoreLogo.png", {"StoreLogo.png", "StoreLogo.scale-400.png"}, 200),
              "StoreLogo.png");
    EXPECT_FALSE(choose_logo_file("StoreLogo.png", {"Other.png", "StoreLogo.targetsize-48.png"}, 200));
    // A base name without an extension gives no result even when a file of exactly that name
    // exists.
    EXPECT_FALSE(choose_logo_file("StoreLogo", {"StoreLogo"}, 200));
}

} // namespace
} // namespace pimbel::packaged
