/*
 * Builds an advertised shortcut: a header flagged for Darwin data and Unicode, then one extra-data
 * block carrying the product, feature and component descriptor twice, once as narrow text and once
 * widened char by char to UTF-16.
 */
#include "support/advertised_shortcut.h"

#include "common/shortcut_bytes.h"

namespace pimbel::testing {

std::string advertised_shortcut_bytes(std::string_view product, std::string_view feature,
                                      std::string_view component) {
    namespace lnk = shortcut_bytes;
    const std::string descriptor = lnk::darwin_descriptor(product, feature, component);
    return lnk::header(lnk::darwin_flag | lnk::unicode_flag) +
           lnk::extra_data(
               {lnk::darwin_block(descriptor, std::u16string(descriptor.begin(), descriptor.end()))});
}

} // namespace pimbel::testing
