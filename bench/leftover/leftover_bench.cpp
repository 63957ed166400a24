// Times the leftover scans through PimbelClean-devhost.exe on a sealed prefix that run.sh has filled:
// scan_all_leftovers over 50 uncleaned history entries against scan_leftovers of one program, and
// scan_leftovers against a bare listing-and-walk loop over the same folders in this process.
// Usage: leftover_bench <rounds>
// Prints "all <ms> ...", "one <ms> ..." and "bare <ms> ..." for run.sh to read; fails when a history
// group differs from the independent scan of the same program.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/normalize.h"
#include "core/word_lists.h"
#include "force/deletion_policy.h"
#include "leftover/match_keys.h"
#include "platform/environment.h"
#include "platform/wide.h"
#include "store/history.h"
#include "support/devhost_client.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace {

using pimbel::core::Json;
using namespace pimbel::testing;

constexpr int history_entries = 50;

Json result(DevhostClient& devhost, const std::string& command, const Json& arguments = Json::object()) {
    const Json answer = devhost.call(command, arguments);
    if (answer.value("ok", false) != true) {
        std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer.dump().c_str());
        std::exit(1);
    }
    return answer["result"];
}

// The program whose leftovers every history entry shares through its publisher.
pimbel::store::HistoryEntry bench_entry(int i) {
    return {"Bench App " + std::to_string(i), "Benchsoft", "", "", "", "2026-12-01T08:00:00Z", false};
}

// The floor under any scan: list every scan root two levels deep as the scan does (protected
// folders are not entered), then walk each matched folder summing file sizes.
std::uint64_t bare_listing_and_walk(const std::vector<std::string>& roots,
                                    const std::vector<std::string>& keys) {
    const auto list = [](const std::wstring& folder, auto&& visit) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            const std::wstring_view name = data.cFileName;
            if (name != L"." && name != L"..") {
                visit(std::wstring(name), data);
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    };
    std::vector<std::wstring> matched;
    for (const std::string& root_text : roots) {
        std::wstring root = pimbel::platform::to_wide(root_text);
        if (root.back() == L'\\') {
            root.pop_back();
        }
        list(root, [&](const std::wstring& name, const WIN32_FIND_DATAW& data) {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return;
            }
            const std::wstring top = root + L"\\" + name;
            const std::string text = pimbel::platform::from_wide(name);
            if (pimbel::core::is_protected_dir_name(pimbel::core::normalize_name(text))) {
                return;
            }
            list(top, [&](const std::wstring&, const WIN32_FIND_DATAW&) {});
            if (pimbel::leftover::name_matches(text, keys)) {
                matched.push_back(top);
            }
        });
    }
    std::uint64_t total = 0;
    std::vector<std::wstring> stack = matched;
    while (!stack.empty()) {
        const std::wstring folder = std::move(stack.back());
        stack.pop_back();
        list(folder, [&](const std::wstring& name, const WIN32_FIND_DATAW& data) {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                stack.push_back(folder + L"\\" + name);
            } else {
                total += std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
            }
        });
    }
    return total;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename Run> std::string timed(int rounds, Run run) {
    std::string times;
    for (int r = 0; r <= rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        if (r > 0) { // the first round only warms the caches
            times += ' ' + std::to_string(milliseconds_since(start));
        }
    }
    return times;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: leftover_bench <rounds>\n");
        return 2;
    }
    require_sealed_prefix();
    const int rounds = _wtoi(argv[1]);
    const std::string appdata = pimbel::platform::get_environment_variable("APPDATA").value_or("");
    std::vector<pimbel::store::HistoryEntry> history;
    for (int i = 0; i < history_entries; ++i) {
        history.push_back(bench_entry(i));
    }
    make_dirs(pimbel::platform::to_wide(appdata + "\\PimbelUninstaller"));
    write_file(pimbel::platform::to_wide(appdata + "\\PimbelUninstaller\\history.json"),
               pimbel::store::serialize_history(history));

    // The one program, listed and then uninstalled, so the page could still ask for its leftovers.
    clear_uninstall_keys();
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\BenchApp0", L"DisplayName", L"Bench App 0");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\BenchApp0", L"Publisher", L"Benchsoft");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\BenchApp0", L"UninstallString",
               L"C:\\gone\\uninst.exe");
    DevhostClient devhost;
    result(devhost, "list_programs");
    clear_uninstall_keys();

    const Json one = result(devhost, "scan_leftovers", {{"id", "hkcu:BenchApp0"}});
    const Json all = result(devhost, "scan_all_leftovers");
    if (all.size() != history_entries || all[0]["items"] != one) {
        std::fprintf(stderr, "scan_all_leftovers disagrees with scan_leftovers (%zu groups, %zu items)\n",
                     all.size(), one.size());
        return 1;
    }
    for (const Json& group : all) {
        if (group["items"] != one) {
            std::fprintf(stderr, "group %s differs\n", group["id"].dump().c_str());
            return 1;
        }
    }
    std::printf("items %zu\n", one.size());
    std::printf("all%s\n", timed(rounds, [&] { result(devhost, "scan_all_leftovers"); }).c_str());
    std::printf("one%s\n", timed(rounds, [&] {
                               result(devhost, "scan_leftovers", {{"id", "hkcu:BenchApp0"}});
                           }).c_str());

    std::vector<std::string> roots = pimbel::force::allowed_roots();
    for (std::string& drive : pimbel::force::fixed_drive_roots()) {
        roots.push_back(std::move(drive));
    }
    const auto keys = pimbel::leftover::build_match_keys({"Bench App 0", "Benchsoft", "", "", ""});
    std::printf("bare%s\n", timed(rounds, [&] { (void)bare_listing_and_walk(roots, keys); }).c_str());
    return 0;
}
