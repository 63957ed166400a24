// Which file draws a packaged app's logo: the manifest names "Assets\StoreLogo.png" and the package
// holds it at several scales ("StoreLogo.scale-100.png", "StoreLogo.scale-200.png", …) or plain.
// Pure; the folder's listing is handed in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::packaged {

// The scale the list's icons are drawn from: sharp at twice their size.
inline constexpr int wanted_logo_scale = 200;

// Among `file_names` (names in the logo's folder), the one of the logo's stem and extension whose
// scale is nearest to `wanted` (the plain name counts as 100; of two as near, the larger). Letter case
// is ignored. None when no file fits.
std::optional<std::string> choose_logo_file(std::string_view logo_name,
                                            const std::vector<std::string>& file_names,
                                            int wanted = wanted_logo_scale);

} // namespace pimbel::packaged
