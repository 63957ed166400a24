// Which access lists keep standard users from placing a library an elevated run would load.
#include <gtest/gtest.h>

#include "shell/library_trust.h"

namespace pimbel::shell {
namespace {

// Accounts appear as SID texts; me is passed as the account that runs, and someone is any other
// ordinary account.
constexpr char system_sid[] = "S-1-5-18";
constexpr char admins[] = "S-1-5-32-544";
constexpr char installer[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr char users[] = "S-1-5-32-545";
constexpr char everyone[] = "S-1-1-0";
constexpr char me[] = "S-1-5-21-1-2-3-1001";
constexpr char someone[] = "S-1-5-21-1-2-3-1002";

// Whole access masks: full is granted to the protected owners, and read_execute is the users'
// grant that the system's program folder case still treats as protected.
constexpr std::uint32_t full = 0x001F01FF;
constexpr std::uint32_t read_execute = 0x001200A9;

TEST(LibraryTrust, OnlyAdministratorsAndTheAccountItselfMayChangeTheLibrary) {
    struct Case {
        const char* what;
        AccessList list;
        bool is_protected;
    };
    // Each AccessEntry reads as an allow flag, a children-only flag, a mask and a SID. The denial
    // case sets the first to false and the children-only case sets the second to true.
    const std::vector<AccessEntry> program_files{{true, false, full, installer},
                                                 {true, false, full, system_sid},
                                                 {true, false, full, admins},
                                                 {true, false, read_execute, users}};
    // Each case pairs an owner with an optional entry list. The same program_files list turns
    // unprotected once someone owns it, so ownership alone by another account is enough to fail.
    const Case cases[] = {
        {"the system's program folder", {installer, program_files}, true},
        {"owned and writable by the account itself",
         {me, std::vector<AccessEntry>{{true, false, full, me}}},
         true},
        {"users may add files",
         {admins,
          [&] {
              // Copies program_files so that the shared list stays untouched for the first case
              // and the owner case.
              auto entries = program_files;
              entries.push_back({true, false, 0x0002, users}); // FILE_ADD_FILE
              return entries;
          }()},
         false},
        {"everyone may write through a generic right",
         {admins, std::vector<AccessEntry>{{true, false, 0x40000000, everyone}}},
         false},
        {"another account may change the access list",
         {admins, std::vector<AccessEntry>{{true, false, 0x00040000, someone}}},
         false},
        {"another account may delete it",
         {admins, std::vector<AccessEntry>{{true, false, 0x00010000, someone}}},
         false},
        {"a denial grants nothing", {admins, std::vector<AccessEntry>{{false, false, full, users}}}, true},
        {"an entry for children only", {admins, std::vector<AccessEntry>{{true, true, full, users}}}, true},
        {"owned by another account", {someone, program_files}, false},
        {"no access list at all", {admins, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        // Every listed case runs with me as the running account, so me's own entries and ownership
        // count alongside the administrators'.
        EXPECT_EQ(only_administrators_can_change(c.list, me), c.is_protected) << c.what;
    }
    // Unknown who runs: only the administrators' own entries count.
    EXPECT_FALSE(only_administrators_can_change({me, std::vector<AccessEntry>{{true, false, full, me}}}, ""));
}

} // namespace
} // namespace pimbel::shell
