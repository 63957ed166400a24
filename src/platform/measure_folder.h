// How much a leftover folder holds, measured the same way by the scans and by cleaning. Never
// fails: what cannot be listed or read counts as absent.
#pragma once

#include <cstdint>
#include <string_view>

namespace pimbel::platform {

// Entries more than this many levels below the folder are not visited (its own entries are level 1).
inline constexpr int MEASURE_DEPTH = 32;
// Counting stops at this many files, which bounds the time a huge folder costs.
inline constexpr std::uint64_t MEASURE_FILE_CAP = 120000;

struct FolderMeasure {
    std::uint64_t sizeKb = 0; // bytes of the counted files / 1024, rounded down
    std::uint64_t count = 0;  // files counted, never more than MEASURE_FILE_CAP
};

// The folder itself is followed even when it is a link; below it, links are neither entered nor
// counted. The byte total saturates instead of wrapping.
FolderMeasure measure_folder(std::string_view folder);

} // namespace pimbel::platform
