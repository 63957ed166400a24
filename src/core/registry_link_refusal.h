// The refusal of a registry change whose key path passes through a registry link: acting there would
// reach the key the link points at, which may belong to anything on the machine.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::core {

// `link` names the link key in full ("HKEY_CURRENT_USER\Software\Vendor\Cfg").
inline std::string registry_link_refusal(std::string_view link) {
    return "「" + std::string(link) + "」是注册表链接，已拒绝操作";
}

} // namespace pimbel::core
