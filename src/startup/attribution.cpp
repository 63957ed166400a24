/*
 * Implements the two judgements on a startup target's path. Both compare lower-cased text, so
 * differences in letter case do not change the result.
 */
#include "startup/attribution.h"

#include "core/text.h"

namespace pimbel::startup {

namespace {

constexpr std::string_view windows_folder = "c:\\windows";

} // namespace

std::string choose_publisher(std::string_view location, const std::vector<ProgramHint>& hints) {
    if (location.empty()) {
        return {};
    }
    const std::string lowered = core::to_lower(location);
    const ProgramHint* best = nullptr;
    std::size_t best_length = 0;
    for (const auto& hint : hints) {
        const std::string folder = core::to_lower(hint.install_location);
        // Strict greater-than keeps the first of equally long matches, and an empty install
        // location, which would match any path, is skipped. Example: for c:\tools\app\run.exe, the
        // hints c:\tools and c:\tools\app pick the second.
        if (!folder.empty() && folder.size() > best_length && lowered.starts_with(folder)) {
            best = &hint;
            best_length = folder.size();
        }
    }
    if (best != nullptr && !best->publisher.empty()) {
        return best->publisher;
    }
    return lowered.starts_with(windows_folder) ? "Microsoft Windows" : "";
}

std::string_view choose_impact(std::string_view location, std::uint64_t size) {
    if (location.empty()) {
        return "low";
    }
    constexpr std::uint64_t mib = 1024 * 1024;
    // The c:\windows test comes first, so a 30 MiB file there is low, while the same file
    // elsewhere is mid.
    if (core::to_lower(location).starts_with(windows_folder) && size < 20 * mib) {
        return "low";
    }
    if (size >= 60 * mib) {
        return "high";
    }
    return size >= 8 * mib ? "mid" : "low";
}

} // namespace pimbel::startup
