// What the web view gets for a request it hands us: an embedded page file of our origin, or a
// refusal (403 for any other origin, 404 for a file we do not have). Pure; never fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::page {

struct PageFile {
    std::string_view bytes;
    std::string_view content_type;
};

// Looks an embedded page file up by name ("index.html", "backend/api.js").
using PageFileSource = std::function<std::optional<PageFile>(std::string_view name)>;

struct ResourceAnswer {
    int status;
    std::string_view reason;
    std::string headers; // header lines joined by CR LF, as the runtime takes them
    std::string_view body;
};

ResourceAnswer answer_resource_request(std::string_view url, std::string_view default_file,
                                       const PageFileSource& files);

} // namespace pimbel::page
