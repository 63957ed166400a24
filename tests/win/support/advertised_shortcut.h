// Advertised shortcuts as Windows Installer writes them, for tests that place one on disk (Wine's
// installer writes plain shortcuts in their place).
#pragma once

#include <string>
#include <string_view>

namespace pimbel::testing {

// No ID list and no LinkInfo: only the Darwin data block naming the product, the feature and the
// component the shortcut starts (the codes as braced GUID text).
std::string advertised_shortcut_bytes(std::string_view product, std::string_view feature,
                                      std::string_view component);

} // namespace pimbel::testing
