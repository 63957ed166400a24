// The Windows Installer packages of tests/fixtures/msi, built beside the tests with wixl: installed
// into the test prefix and removed again through msiexec, silently. A failure aborts the test program.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::testing {

// "advertised": from an "installers" folder beside the test when there is one, otherwise from the
// build folder through Wine's Z: drive.
std::wstring msi_fixture_path(std::string_view name);

// msiexec /i PACKAGE /qn, waited for.
void install_msi_fixture(std::string_view name);

// msiexec /x {PRODUCT} /qn, waited for; nothing when the product is not installed.
void remove_msi_product(const std::wstring& product_code);

} // namespace pimbel::testing
