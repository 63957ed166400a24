/*
 * Recognises URLs of the page origin and turns one into an embedded file name. page_file_for_url
 * first checks the origin with is_page_origin and cuts off query and fragment. It then
 * percent-decodes the path and rejects any name that could step outside the file set.
 */
#include "page/page_origin.h"

#include "core/text.h"

namespace pimbel::page {

namespace {

// Value of one hex digit of either case, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters: "%4" at the end, or "%G1", makes the whole text
        // undecodable rather than letting the sign through.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Two digits give one byte, so "%2F" becomes '/'. Decoding comes before the segment check,
        // so an encoded slash is split like a real one.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace

std::string page_url(std::string_view file) {
    std::string url(page_origin);
    url += '/';
    url += file;
    return url;
}

bool is_page_origin(std::string_view url) {
    // The next character must be end, '/', '?' or '#'. This rejects "…localhost.example",
    // "…localhost:8080" and "…localhost@other", whose host, port or user continues the prefix.
    if (!core::starts_with_ascii_ci(url, page_origin)) {
        return false;
    }
    const std::string_view rest = url.substr(page_origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::optional<std::string> page_file_for_url(std::string_view url, std::string_view default_file) {
    if (!is_page_origin(url)) {
        return std::nullopt;
    }
    std::string_view path = url.substr(page_origin.size());
    if (const std::size_t end = path.find_first_of("?#"); end != std::string_view::npos) {
        path = path.substr(0, end);
    }
    if (path.empty() || path == "/") {
        return std::string(default_file);
    }
    // The leading '/' is dropped before decoding, and a decoded backslash or NUL is refused, so
    // neither can enter the name through an escape.
    const std::optional<std::string> decoded = percent_decode(path.substr(1));
    if (!decoded || decoded->find('\\') != std::string::npos || decoded->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::string_view rest = *decoded;
    // Every segment must be non-empty and neither "." nor "..", so "a//b", "a/" and "a/%2E%2E/b"
    // are all refused.
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..") {
            return std::nullopt;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest = rest.substr(slash + 1);
    }
    return decoded;
}

} // namespace pimbel::page
