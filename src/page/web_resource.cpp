#include "page/web_resource.h"

#include "page/page_origin.h"

namespace pimbel::page {

ResourceAnswer answer_resource_request(std::string_view url, std::string_view default_file,
                                       const PageFileSource& files) {
    if (!is_page_origin(url)) {
        return {403, "Forbidden", "", {}};
    }
    const std::optional<std::string> name = page_file_for_url(url, default_file);
    const std::optional<PageFile> file = name ? files(*name) : std::nullopt;
    if (!file) {
        return {404, "Not Found", "", {}};
    }
    // The files belong to this build of the executable: a cached copy could outlive an update.
    std::string headers = "Content-Type: ";
    headers += file->content_type;
    headers += "\r\nCache-Control: no-store";
    return {200, "OK", std::move(headers), file->bytes};
}

} // namespace pimbel::page
