/*
 * Asks Windows Installer whether a product exists and where its folder and icon are.
 * msi_product_places first reads each product's install location and icon. Products still without
 * a folder are noted, then a single enumeration of every component and its client products
 * collects the folders of the locally installed key paths for those products only.
 * common_install_folder then reduces each product's list to one folder. product_info and
 * local_component_path regrow their buffer whenever the call reports it too small, giving up after
 * four attempts.
 */
#include "inventory/msi_products.h"

#include <windows.h>

#include <msi.h>

#include <unordered_map>

#include "core/text.h"
#include "inventory/msi_folder_rules.h"
#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/wide.h"

namespace pimbel::inventory {

namespace {

// A product or component code with its braces and terminating NUL.
constexpr DWORD guid_units = 39;

// On ERROR_MORE_DATA, length holds the needed count without the NUL, so the buffer is regrown to
// length + 1; on success it holds the written count. Any other status, or four rounds that are all
// too small, gives an empty string.
std::string product_info(const std::wstring& code, const wchar_t* property) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const UINT status = MsiGetProductInfoW(code.c_str(), property, buffer.data(), &length);
        if (status == ERROR_SUCCESS) {
            buffer.resize(length);
            return platform::from_wide(buffer);
        }
        if (status != ERROR_MORE_DATA) {
            return {};
        }
        buffer.assign(std::size_t{length} + 1, L'\0');
    }
    return {};
}

// The key path of an installed component of a product; empty unless the component is installed
// locally.
std::string local_component_path(const wchar_t* product, const wchar_t* component, std::wstring& buffer) {
    // The caller's buffer is reused across calls, so once grown it stays large for later
    // components; a component installed only from source, or absent, gives an empty string.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const INSTALLSTATE state = MsiGetComponentPathW(product, component, buffer.data(), &length);
        if (state == INSTALLSTATE_LOCAL) {
            return platform::from_wide(std::wstring_view(buffer.data(), length));
        }
        if (state != INSTALLSTATE_MOREDATA) {
            return {};
        }
        buffer.assign(std::size_t{length} + 1, L'\0');
    }
    return {};
}

// Folders no single product owns: a product spread over them has no folder of its own.
std::vector<std::string> shared_roots() {
    std::vector<std::string> roots;
    // Variables that are unset or empty are left out, so the list varies by machine.
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "CommonProgramFiles",
                             "CommonProgramFiles(x86)", "CommonProgramW6432", "ProgramData", "APPDATA",
                             "LOCALAPPDATA", "USERPROFILE", "PUBLIC", "SystemRoot"}) {
        if (auto value = platform::get_environment_variable(name); value && !value->empty()) {
            roots.push_back(std::move(*value));
        }
    }
    return roots;
}

} // namespace

bool msi_knows_product(std::string_view product_code) {
    const INSTALLSTATE state = MsiQueryProductStateW(platform::to_wide(product_code).c_str());
    // Only unknown and invalid-argument count as absent; advertised, or installed for another
    // user, count as known.
    return state != INSTALLSTATE_UNKNOWN && state != INSTALLSTATE_INVALIDARG;
}

std::map<std::string, ProductPlaces> msi_product_places(const std::vector<std::string>& product_codes) {
    std::map<std::string, ProductPlaces> places;
    // Upper-cased code → the code as asked, for the products whose folder is still unknown.
    std::unordered_map<std::wstring, std::string> open;
    for (const std::string& code : product_codes) {
        const std::wstring wide = platform::to_wide(code);
        // Each code asked gets an entry even when both fields stay empty; a repeated code is read
        // again and overwrites its entry.
        ProductPlaces& p = places[code];
        p.folder = std::string(core::trim(product_info(wide, INSTALLPROPERTY_INSTALLLOCATION)));
        p.icon = product_info(wide, INSTALLPROPERTY_PRODUCTICON);
        // An icon path that does not exist is dropped.
        if (!p.icon.empty() && !platform::path_exists(p.icon)) {
            p.icon.clear();
        }
        if (p.folder.empty()) {
            // Keyed by the lower-cased code, so client codes, lowered below, match whatever letter
            // case was asked.
            open.emplace(platform::to_wide(core::ascii_lower(code)), code);
        }
    }
    if (open.empty()) {
        return places;
    }
    // Falls back to "C:\Windows" when SystemRoot is unset; key paths in that folder are ignored.
    const std::string windows = platform::get_environment_variable("SystemRoot").value_or("C:\\Windows");
    std::map<std::string, std::vector<std::string>> folders;
    // 38-character codes plus their NUL, as the enumeration functions write them.
    wchar_t component[guid_units];
    wchar_t product[guid_units];
    std::wstring path(MAX_PATH, L'\0');
    // Stops at the first status other than success; every component on the machine is visited
    // once, however many products are asked for.
    for (DWORD i = 0; MsiEnumComponentsW(i, component) == ERROR_SUCCESS; ++i) {
        for (DWORD j = 0; MsiEnumClientsW(component, j, product) == ERROR_SUCCESS; ++j) {
            std::wstring key(product);
            for (wchar_t& c : key) {
                c = static_cast<wchar_t>(towlower(c));
            }
            const auto asked = open.find(key);
            if (asked == open.end()) {
                continue;
            }
            // The key path becomes its folder, or none for registry, non-drive or Windows-folder
            // paths.
            if (auto folder = key_path_folder(local_component_path(product, component, path), windows)) {
                folders[asked->second].push_back(std::move(*folder));
            }
        }
    }
    const std::vector<std::string> roots = shared_roots();
    // A product with no usable component is absent here and keeps an empty folder; one whose
    // folders share only a drive root or a shared root also ends empty.
    for (const auto& [code, list] : folders) {
        places[code].folder = common_install_folder(list, roots).value_or("");
    }
    return places;
}

} // namespace pimbel::inventory
