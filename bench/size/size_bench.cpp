// Times compute_size of one seeded program over a prepared tree, and get_program_icon for many
// programs whose folders each hold one executable with an icon, all through PimbelClean-devhost.exe.
// Usage: size_bench <tree folder> <icon folders root> <icon count> <rounds>
// Prints "size <bytes> <ms> ...", "bare <ms> ..." (a plain listing loop in this process, the floor
// under this system) and "icons <count> <total ms>" for run.sh to read.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json.h"
#include "platform/wide.h"
#include "support/devhost_client.h"
#include "support/sandbox.h"
#include "support/uninstall_keys.h"

namespace {

using pimbel::core::Json;
using namespace pimbel::testing;

// The result of a command that must succeed; the benchmark ends on a failure.
Json result(DevhostClient& devhost, const std::string& command, const Json& arguments) {
    const Json answer = devhost.call(command, arguments);
    if (answer.value("ok", false) != true) {
        std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer.dump().c_str());
        std::exit(1);
    }
    return answer["result"];
}

// The least any walk under this system must do: one listing per folder, sizes from the listing.
// Timed beside compute_size to show how much of its time the system's listing calls take.
std::uint64_t bare_listing_total(const std::wstring& root) {
    std::vector<std::wstring> stack{root};
    std::uint64_t total = 0;
    WIN32_FIND_DATAW data;
    while (!stack.empty()) {
        const std::wstring folder = std::move(stack.back());
        stack.pop_back();
        HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            continue;
        }
        do {
            const std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                stack.push_back(folder + L"\\" + std::wstring(name));
            } else {
                total += std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return total;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: size_bench <tree> <icon root> <icon count> <rounds>\n");
        return 2;
    }
    const std::wstring tree = argv[1], icon_root = argv[2];
    const int icons = _wtoi(argv[3]), rounds = _wtoi(argv[4]);
    clear_uninstall_keys();
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\SizeBench", L"DisplayName", L"Size Bench");
    set_string(HKEY_CURRENT_USER, uninstall_native + L"\\SizeBench", L"InstallLocation", tree);
    for (int i = 0; i < icons; ++i) {
        const std::wstring key = uninstall_native + L"\\IconBench" + std::to_wstring(i);
        set_string(HKEY_CURRENT_USER, key, L"DisplayName", L"Icon Bench " + std::to_wstring(i));
        set_string(HKEY_CURRENT_USER, key, L"InstallLocation", icon_root + L"\\" + std::to_wstring(i));
    }

    DevhostClient devhost;
    result(devhost, "list_programs", Json::object());

    std::string times;
    std::uint64_t bytes = 0;
    for (int r = 0; r <= rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        bytes = result(devhost, "compute_size", {{"id", "hkcu:SizeBench"}}).get<std::uint64_t>();
        if (r > 0) { // the first walk only warms the caches
            times.push_back(' ');
            times.append(std::to_string(milliseconds_since(start)));
        }
    }
    std::printf("size %llu%s\n", static_cast<unsigned long long>(bytes), times.c_str());
    times.clear();
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (bare_listing_total(tree) != bytes) {
            std::fprintf(stderr, "the bare listing disagrees with compute_size\n");
            return 1;
        }
        times.push_back(' ');
        times.append(std::to_string(milliseconds_since(start)));
    }
    std::printf("bare%s\n", times.c_str());

    int drawn = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < icons; ++i) {
        drawn +=
            result(devhost, "get_program_icon", {{"id", "hkcu:IconBench" + std::to_string(i)}}).is_string();
    }
    std::printf("icons %d %.1f\n", drawn, milliseconds_since(start));
    clear_uninstall_keys();
    return 0;
}
