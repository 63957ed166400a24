// The size text of a folder that survived a forced removal ("512 KB", "35 MB", "1.5 GB").
#pragma once

#include <cstdint>
#include <string>

namespace pimbel::force {

// Below 1024 KB in KB; below 1024 MB in whole MB; otherwise in GB with one decimal. Rounded to the
// nearest, ties to even, from the exact quotient.
std::string format_size_kb(std::uint64_t kb);

} // namespace pimbel::force
