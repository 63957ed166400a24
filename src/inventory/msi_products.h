// What Windows Installer knows about its products, through the Msi functions. Every failure is
// "unknown" or "none"; nothing here throws.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::inventory {

// Windows Installer has a product of this code, installed or advertised, for some user.
bool msi_knows_product(std::string_view product_code);

// Where a product lives when its Uninstall entry does not say: its folder and its cached icon file
// (the package's ARPPRODUCTICON), each empty when unknown.
struct ProductPlaces {
    std::string folder;
    std::string icon;
    bool operator==(const ProductPlaces&) const = default;
};

// The places of the given products, keyed by product code as given. The folder is the product's
// INSTALLLOCATION, else the common folder of its installed components' file key paths outside the
// Windows folder (one pass over the machine's components serves every product asked for).
std::map<std::string, ProductPlaces> msi_product_places(const std::vector<std::string>& product_codes);

} // namespace pimbel::inventory
