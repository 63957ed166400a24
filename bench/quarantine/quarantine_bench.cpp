// Times moving a folder of many files into the quarantine against deleting an identical folder for
// good, both through the checked handle of the deletion policy, in the same run.
// Usage: quarantine_bench <rounds> <files>
// Prints "move <ms> ..." and "delete <ms> ..." for run.sh to read; fails when either leaves the
// folder in place.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "force/checked_removal.h"
#include "platform/environment.h"
#include "platform/wide.h"
#include "quarantine/quarantine.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace {

using namespace pimbel::testing;

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    require_wine();
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;
    const int files = argc > 2 ? std::max(1, _wtoi(argv[2])) : 100000;
    const std::wstring base =
        pimbel::platform::to_wide(
            pimbel::platform::get_environment_variable("ProgramData").value_or("C:\\ProgramData")) +
        L"\\PimbelQuarantineBench";
    std::vector<double> moves;
    std::vector<double> deletions;
    for (int round = 0; round < rounds; ++round) {
        remove_test_tree(base);
        const std::wstring moved = base + L"\\Moved";
        const std::wstring deleted = base + L"\\Deleted";
        make_dirs(moved + L"\\files");
        make_dirs(deleted + L"\\files");
        make_many_files(moved + L"\\files", files, 1024);
        make_many_files(deleted + L"\\files", files, 1024);

        auto start = std::chrono::steady_clock::now();
        std::string record;
        {
            pimbel::quarantine::Intake intake(pimbel::quarantine::RecordKind::clean, "Bench");
            const auto outcome = intake.move_path(pimbel::platform::from_wide(moved), "", 0, files);
            check(outcome.status == pimbel::quarantine::ItemOutcome::Status::moved, "the move failed");
            intake.finish();
            record = intake.record_id();
        }
        moves.push_back(since(start));
        check(!exists(moved), "the moved folder is still there");

        start = std::chrono::steady_clock::now();
        const auto removal = pimbel::force::remove_checked_path(pimbel::platform::from_wide(deleted));
        deletions.push_back(since(start));
        check(removal.status == pimbel::force::RemovalStatus::removed, "the deletion failed");

        // Not timed: the quarantine is emptied for the next round.
        check(pimbel::quarantine::purge_record(record).has_value(), "the record could not be purged");
    }
    remove_test_tree(base);
    for (const auto& [label, times] : {std::pair{"move", &moves}, std::pair{"delete", &deletions}}) {
        std::printf("%s", label);
        for (const double ms : *times) {
            std::printf(" %.3f", ms);
        }
        std::printf("\n");
    }
    return 0;
}
