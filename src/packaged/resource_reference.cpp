/*
 * Recognizes "ms-resource:" references and turns them into the "@{full name?uri}" form that
 * SHLoadIndirectString takes. The scheme is matched after trimming and without regard to letter
 * case, and the key after it decides how the URI is built.
 */
#include "packaged/resource_reference.h"

#include "core/text.h"

namespace pimbel::packaged {

namespace {

constexpr std::string_view scheme = "ms-resource:";

} // namespace

bool is_resource_reference(std::string_view text) {
    return core::starts_with_ascii_ci(core::trim(text), scheme);
}

std::optional<std::string> indirect_resource_source(std::string_view full_name, std::string_view package_name,
                                                    std::string_view text) {
    text = core::trim(text);
    if (!core::starts_with_ascii_ci(text, scheme)) {
        return std::nullopt;
    }
    std::string_view key = text.substr(scheme.size());
    std::string uri;
    if (key.starts_with("//")) {
        uri = "ms-resource:" + std::string(key); // already a full resource URI
    } else if (key.starts_with("/")) {
        uri = "ms-resource://" + std::string(package_name) + std::string(key);
    } else if (key.find('/') != std::string_view::npos) {
        uri = "ms-resource://" + std::string(package_name) + "/" + std::string(key);
    } else {
        uri = "ms-resource://" + std::string(package_name) + "/Resources/" + std::string(key);
    }
    // A key that is empty or only slashes gives none, even though a URI was built above.
    while (key.starts_with("/")) {
        key.remove_prefix(1);
    }
    if (key.empty()) {
        return std::nullopt;
    }
    return "@{" + std::string(full_name) + "?" + uri + "}";
}

} // namespace pimbel::packaged
