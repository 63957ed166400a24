// Times the install folders of every Windows Installer product of the machine, as the listing
// computes them, against the bare loop that lists every component's clients and key paths: the
// least any folder search over components must do.
// Usage: msi_bench <rounds>
// Prints "products <n> <with folder>", "folders <ms> ..." and "bare <ms> ..." for run.sh to read.
#include <windows.h>

#include <msi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "inventory/msi_products.h"
#include "platform/wide.h"

namespace {

constexpr DWORD guid_units = 39;

std::vector<std::string> product_codes() {
    std::vector<std::string> codes;
    wchar_t code[guid_units];
    for (DWORD i = 0; MsiEnumProductsW(i, code) == ERROR_SUCCESS; ++i) {
        codes.push_back(pimbel::platform::from_wide(code));
    }
    return codes;
}

// Every installed component's key path, client by client; returns how many were found.
std::size_t bare_component_listing() {
    std::size_t found = 0;
    wchar_t component[guid_units];
    wchar_t product[guid_units];
    wchar_t path[MAX_PATH];
    for (DWORD i = 0; MsiEnumComponentsW(i, component) == ERROR_SUCCESS; ++i) {
        for (DWORD j = 0; MsiEnumClientsW(component, j, product) == ERROR_SUCCESS; ++j) {
            DWORD length = MAX_PATH;
            if (MsiGetComponentPathW(product, component, path, &length) == INSTALLSTATE_LOCAL) {
                ++found;
            }
        }
    }
    return found;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void append_time(std::string& line, double milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, " %.2f", milliseconds);
    line += text;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: msi_bench <rounds>\n");
        return 2;
    }
    const int rounds = _wtoi(argv[1]);
    const std::vector<std::string> codes = product_codes();
    std::size_t with_folder = 0;
    for (const auto& [code, places] : pimbel::inventory::msi_product_places(codes)) {
        with_folder += places.folder.empty() ? 0 : 1;
    }
    std::printf("products %zu %zu components %zu\n", codes.size(), with_folder, bare_component_listing());
    std::string folders = "folders", bare = "bare";
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        pimbel::inventory::msi_product_places(codes);
        append_time(folders, milliseconds_since(start));
        start = std::chrono::steady_clock::now();
        bare_component_listing();
        append_time(bare, milliseconds_since(start));
    }
    std::printf("%s\n%s\n", folders.c_str(), bare.c_str());
    return 0;
}
