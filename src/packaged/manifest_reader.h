// Reading a package's AppxManifest.xml with Windows' XmlLite reader, and resolving its resource
// references with SHLoadIndirectString. A manifest that cannot be read gives empty fields; the
// listing then falls back to the package's own names.
#pragma once

#include <optional>
#include <string>

namespace pimbel::packaged {

// The texts of /Package/Properties as written in the manifest.
struct ManifestFields {
    std::string display_name;
    std::string publisher_display_name;
    std::string logo; // relative to the install folder, "Assets\StoreLogo.png"
};

// None when the file cannot be opened or is not well-formed XML (no DTD is processed).
std::optional<ManifestFields> read_manifest(const std::wstring& path);

// The text itself when it is no resource reference; the resolved text, or empty when Windows cannot
// resolve it, when it is one.
std::string resolve_manifest_text(const std::string& full_name, const std::string& package_name,
                                  const std::string& text);

} // namespace pimbel::packaged
