// Times sequential request/answer round trips of app_version through PimbelClean-devhost.exe and,
// as the reference measured in the same run, through a line echo. Usage: bridge_bench [count]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/piped_process.h"
#include "support/sandbox.h"

namespace {

using pimbel::testing::PipedProcess;

// Seconds for count round trips, after a warm-up; aborts on a wrong answer.
double time_round_trips(const std::wstring& program, int count, const std::string& request,
                        const std::string& answer) {
    // The program is looked up in the folder that exe_folder returns, and the path is quoted so a
    // folder with spaces stays one argument.
    PipedProcess child(L"\"" + pimbel::testing::exe_folder() + L"\\" + program + L"\"");
    // Only one request is in flight at a time, so the rate measures per-line latency rather than
    // throughput. A wrong or missing answer exits with 1, so a broken child never reports a rate.
    const auto round_trip = [&] {
        child.write(request + "\n");
        const auto line = child.read_line();
        if (!line || *line != answer) {
            std::fprintf(stderr, "unexpected answer: %s\n", line ? line->c_str() : "(end of output)");
            std::exit(1);
        }
    };
    // These 100 untimed round trips warm up the child and its pipes before the clock starts.
    for (int i = 0; i < 100; ++i) {
        round_trip();
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        round_trip();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // _wtoi returns 0 for text that is not a number, so such input fails the usage check below, as
    // a negative count does.
    const int count = argc > 1 ? _wtoi(argv[1]) : 10000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bridge_bench [count]\n");
        return 2;
    }
    const std::string request = R"({"id":1,"cmd":"app_version","args":{}})";
    const double devhost = time_round_trips(L"PimbelClean-devhost.exe", count, request,
                                            R"({"id":1,"ok":true,"result":"2.0.0"})");
    // The echo must return the request unchanged, so both children carry lines of the same length.
    const double echo = time_round_trips(L"bench_line_echo.exe", count, request, request);
    std::printf("devhost app_version: %d round trips in %.2f s = %.0f per second\n", count, devhost,
                count / devhost);
    std::printf("reference line echo: %d round trips in %.2f s = %.0f per second\n", count, echo,
                count / echo);
    // This ratio is the devhost's rate over the echo's: echo 1 s and devhost 4 s for the same
    // count gives 0.25.
    std::printf("devhost / reference: %.2f of the echo's rate\n", echo / devhost);
    return 0;
}
