#include "shell/runtime_locator.h"

#include <windows.h>

#include "platform/file_status.h"
#include "platform/registry.h"
#include "platform/wide.h"

namespace pimbel::shell {

namespace {

// The update client's product code of the WebView2 runtime.
constexpr wchar_t runtime_client_key[] =
    L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

struct RegistrationPlace {
    HKEY root;
    const wchar_t* software;
};

// The update client is a 32-bit program, so its machine-wide keys live in the 32-bit location;
// the plain location is where a 32-bit Windows keeps them.
const RegistrationPlace registration_places[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\"},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\"},
    {HKEY_CURRENT_USER, L"Software\\"},
};

} // namespace

std::optional<RuntimeChoice> find_installed_runtime() {
    std::vector<RuntimeRegistration> registrations;
    for (const RegistrationPlace& place : registration_places) {
        const platform::unique_hkey key =
            platform::open_key(place.root, std::wstring(place.software) + runtime_client_key);
        if (!key) {
            continue;
        }
        registrations.push_back({platform::read_string_value(key.get(), L"pv").value_or(""),
                                 platform::read_string_value(key.get(), L"location").value_or("")});
    }
    return choose_runtime(registrations, platform::is_existing_file);
}

} // namespace pimbel::shell
