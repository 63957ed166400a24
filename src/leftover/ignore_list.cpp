/*
 * Decides whether a path falls under a user ignore entry by reducing both to a trimmed,
 * backslash-separated, lower-cased form and testing for equality or a whole-component prefix.
 */
#include "leftover/ignore_list.h"

#include <algorithm>

#include "core/text.h"

namespace pimbel::leftover {

namespace {

std::string comparable(std::string_view text) {
    std::string s(core::trim(text));
    std::replace(s.begin(), s.end(), '/', '\\');
    while (!s.empty() && s.back() == '\\') {
        s.pop_back();
    }
    return core::to_lower(s);
}

} // namespace

bool is_ignored(std::string_view path, const std::vector<std::string>& ignore_list) {
    const std::string p = comparable(path);
    if (p.empty()) {
        return false;
    }
    for (const std::string& entry : ignore_list) {
        const std::string e = comparable(entry);
        if (e.empty()) {
            continue;
        }
        // The separator check keeps "c:\foo" from covering "c:\foobar" while still covering
        // "c:\foo\bar".
        if (p == e || (p.size() > e.size() && p.starts_with(e) && p[e.size()] == '\\')) {
            return true;
        }
    }
    return false;
}

} // namespace pimbel::leftover
