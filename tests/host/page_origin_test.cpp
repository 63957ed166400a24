// Which URLs belong to the page's origin, which embedded file they name, and what the web view is
// answered for each request.
#include <gtest/gtest.h>

#include <map>

#include "page/page_origin.h"
#include "page/web_resource.h"

namespace pimbel::page {
namespace {

// Scheme and host are compared without case, and the bare origin may be followed by a path, a
// slash or a query. A longer host, text before an at sign, an explicit port, plain http, or the
// origin appearing only inside the path all fail.
TEST(PageOrigin, AcceptsOnlyTheExactOrigin) {
    struct Case {
        const char* url;
        bool ours;
    };
    const Case cases[] = {
        {"https://pimbelclean.localhost/index.html", true},
        {"https://pimbelclean.localhost/", true},
        {"https://pimbelclean.localhost", true},
        {"https://pimbelclean.localhost?x=1", true},
        {"HTTPS://PimbelClean.LocalHost/index.html", true},
        {"https://pimbelclean.localhost.example.com/", false},
        {"https://pimbelclean.localhost@example.com/", false},
        {"https://pimbelclean.localhost:8443/", false},
        {"http://pimbelclean.localhost/", false},
        {"https://example.com/https://pimbelclean.localhost/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_page_origin(c.url), c.ours) << c.url;
    }
    // page_url puts the origin and a single slash in front of the relative file name.
    EXPECT_EQ(page_url("index.html"), "https://pimbelclean.localhost/index.html");
}

TEST(PageOrigin, MapsUrlsToEmbeddedFileNames) {
    struct Case {
        const char* url;
        const char* file; // nullptr: no file
    };
    // The second argument is the file served for the root. Query and fragment are cut at whichever
    // comes first, and percent escapes decode to UTF-8. The decoded path is rejected if it has dot
    // segments (including escaped ones), empty segments, a trailing slash, a backslash, a NUL, or
    // a malformed or truncated escape.
    const Case cases[] = {
        {"https://pimbelclean.localhost/index.html", "index.html"},
        {"https://pimbelclean.localhost/", "index.html"},
        {"https://pimbelclean.localhost", "index.html"},
        {"https://pimbelclean.localhost/?v=2", "index.html"},
        {"https://pimbelclean.localhost/backend/api.js?v=2#top", "backend/api.js"},
        {"https://pimbelclean.localhost/style.css#x?y", "style.css"},
        {"https://pimbelclean.localhost/my%20icon.png", "my icon.png"},
        {"https://pimbelclean.localhost/%E5%9B%BE.png", "图.png"},
        {"https://pimbelclean.localhost/../secret", nullptr},
        {"https://pimbelclean.localhost/%2e%2e/secret", nullptr},
        {"https://pimbelclean.localhost/a/./b.js", nullptr},
        {"https://pimbelclean.localhost/a//b.js", nullptr},
        {"https://pimbelclean.localhost/views/", nullptr},
        {"https://pimbelclean.localhost/a%5cb.js", nullptr},
        {"https://pimbelclean.localhost/a%00.js", nullptr},
        {"https://pimbelclean.localhost/bad%zz.js", nullptr},
        {"https://pimbelclean.localhost/cut%4", nullptr},
        {"https://example.com/index.html", nullptr},
    };
    for (const Case& c : cases) {
        const auto file = page_file_for_url(c.url, "index.html");
        if (c.file == nullptr) {
            // value_or puts the wrongly returned file into the failure message.
            EXPECT_FALSE(file) << c.url << " gave " << file.value_or("");
        } else {
            EXPECT_EQ(file.value_or("(none)"), c.file) << c.url;
        }
    }
}

TEST(WebResource, ServesEmbeddedFilesAndRefusesEverythingElse) {
    const std::map<std::string, PageFile, std::less<>> files{
        {"index.html", {"<!doctype html>", "text/html; charset=utf-8"}},
        {"backend/api.js", {"export {}", "text/javascript; charset=utf-8"}},
    };
    // The callback finds a file's body and content type by exact name; the map uses std::less<> so
    // a string_view can be looked up without building a string.
    const PageFileSource source = [&](std::string_view name) -> std::optional<PageFile> {
        const auto found = files.find(name);
        return found != files.end() ? std::optional(found->second) : std::nullopt;
    };

    const ResourceAnswer page =
        answer_resource_request("https://pimbelclean.localhost/", "index.html", source);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.reason, "OK");
    EXPECT_EQ(page.body, "<!doctype html>");
    // A served file's headers are its content type and no-store, joined by CRLF with no trailing
    // separator.
    EXPECT_EQ(page.headers, "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store");

    const ResourceAnswer script =
        answer_resource_request("https://pimbelclean.localhost/backend/api.js?v=1", "index.html", source);
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.body, "export {}");

    struct Refusal {
        const char* url;
        int status;
    };
    // A foreign origin, including one that only starts with the page host, is answered 403. A path
    // under the origin that cannot be used, or an unknown file there, is answered 404.
    for (const Refusal& r : {Refusal{"https://pimbelclean.localhost/missing.js", 404},
                             Refusal{"https://pimbelclean.localhost/../index.html", 404},
                             Refusal{"https://example.com/index.html", 403},
                             Refusal{"https://pimbelclean.localhost.example.com/index.html", 403}}) {
        const ResourceAnswer answer = answer_resource_request(r.url, "index.html", source);
        EXPECT_EQ(answer.status, r.status) << r.url;
        // Refusals carry neither a body nor headers.
        EXPECT_TRUE(answer.body.empty()) << r.url;
        EXPECT_TRUE(answer.headers.empty()) << r.url;
    }
}

} // namespace
} // namespace pimbel::page
