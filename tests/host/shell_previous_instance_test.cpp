// What an elevated copy waits for before it opens its web view.
#include <gtest/gtest.h>

#include "shell/previous_instance_plan.h"

namespace pimbel::shell {
namespace {

TEST(PreviousInstance, WaitsForTheOldCopyAndItsBrowsersAlsoWhenTheCopyHasEnded) {
    struct Case {
        const char* what;
        std::vector<ProcessRecord> processes;
        // Compared as a whole vector, so order counts; in the first case it follows the order of
        // the process list.
        std::vector<std::uint32_t> waited;
    };
    // Records read as id, parent id and image name; the copy under test is 20, started by 10.
    const ProcessRecord self{20, 10, "pimbelclean.exe"};
    const Case cases[] = {
        {"the old copy still runs",
         {{10, 4, "pimbelclean.exe"},
          self,
          {11, 10, "msedgewebview2.exe"},
          {12, 10, "msedgewebview2.exe"},
          {13, 10, "notepad.exe"},
          {14, 99, "msedgewebview2.exe"}},
         {10, 11, 12}},
        {"the old copy has ended, its browsers run on",
         {self, {11, 10, "msedgewebview2.exe"}, {14, 99, "msedgewebview2.exe"}},
         {11}},
        {"started from the shell", {{10, 4, "explorer.exe"}, self, {11, 10, "msedgewebview2.exe"}}, {}},
        {"not in the list", {{10, 4, "pimbelclean.exe"}}, {}},
    };
    for (const Case& c : cases) {
        // Only msedgewebview2.exe children of the parent are waited for: 13 (notepad) and 14
        // (parent 99) never appear. An explorer.exe parent yields nothing, and so does a list
        // without 20 itself.
        EXPECT_EQ(processes_to_wait_for(c.processes, 20), c.waited) << c.what;
    }
}

} // namespace
} // namespace pimbel::shell
