// The update manifest: version, url and notes as a JSON object or as an array in that order.
// Reading never throws; a fault answers the parser's error text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimbel::maintenance {

struct Manifest {
    std::string version; // required
    std::string url;     // empty when missing
    std::string notes;   // empty when missing
};

struct ManifestReading {
    std::optional<Manifest> manifest;
    std::string error; // set when there is no manifest
};

// Surrounding white space and leading byte-order marks are removed first. Keys other than the three
// are ignored; a missing or null url or notes is empty; a key of the three given twice is a fault.
ManifestReading parse_manifest(std::string_view text);

} // namespace pimbel::maintenance
