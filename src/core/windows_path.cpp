#include "core/windows_path.h"

namespace pimbel::core {

namespace {

bool is_any_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

enum class PrefixKind { none, verbatim, verbatim_unc, verbatim_disk, device, unc, disk };

struct Prefix {
    PrefixKind kind = PrefixKind::none;
    std::size_t length = 0;
};

// Text up to the next separator, and the length consumed including that separator.
struct Piece {
    std::string_view text;
    std::size_t consumed;
};

// With verbatim set, '/' is an ordinary character. Without any separator, the whole rest is taken
// and consumed.
Piece next_piece(std::string_view s, bool verbatim) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' || (!verbatim && s[i] == '/')) {
            return {s.substr(0, i), i + 1};
        }
    }
    return {s, s.size()};
}

// "\\" starts with two separators of either kind; the "?\" of a verbatim prefix must be written with
// backslashes, because "//?/" means an ordinary network path to Windows.
Prefix parse_prefix(std::string_view path) {
    if (path.size() >= 2 && is_any_separator(path[0]) && is_any_separator(path[1])) {
        const std::string_view rest = path.substr(2);
        if (path.size() >= 4 && path.substr(0, 4) == "\\\\?\\") {
            const std::string_view after = path.substr(4);
            // The length counts the eight characters of "\\?\UNC\", the server, and the share with
            // its backslash when present: "\\?\UNC\srv\data\x" gives 8 + 3 + 1 + 4 = 16.
            if (after.size() >= 4 && after.substr(0, 3) == "UNC" && is_any_separator(after[3])) {
                const Piece server = next_piece(after.substr(4), true);
                const Piece share = next_piece(after.substr(4 + server.consumed), true);
                const std::size_t length =
                    8 + server.text.size() + (share.text.empty() ? 0 : 1 + share.text.size());
                return {PrefixKind::verbatim_unc, length};
            }
            // The prefix is the six characters up to the colon; a backslash after it becomes the
            // root component.
            if (after.size() >= 2 && is_ascii_letter(after[0]) && after[1] == ':' &&
                (after.size() == 2 || after[2] == '\\')) {
                return {PrefixKind::verbatim_disk, 6};
            }
            // Any other verbatim form takes its first piece after "\\?\" as part of the prefix.
            return {PrefixKind::verbatim, 4 + next_piece(after, true).text.size()};
        }
        // A device prefix ends after its first piece: "\\.\pipe\x" gives 4 + 4 = 8, which is
        // "\\.\pipe".
        if (rest.size() >= 2 && rest[0] == '.' && is_any_separator(rest[1])) {
            return {PrefixKind::device, 4 + next_piece(rest.substr(2), false).text.size()};
        }
        // A network prefix needs both server and share: "\\srv\data\x" gives 2 + 3 + 1 + 4 = 10.
        // Without a share there is no prefix, and the path is read as rooted.
        const Piece server = next_piece(rest, false);
        const Piece share = next_piece(rest.substr(server.consumed), false);
        if (!server.text.empty() && !share.text.empty()) {
            return {PrefixKind::unc, 2 + server.text.size() + 1 + share.text.size()};
        }
        return {};
    }
    // "C:" alone is a drive prefix; whether a root follows it decides full qualification below.
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
        return {PrefixKind::disk, 2};
    }
    return {};
}

bool is_verbatim(PrefixKind kind) {
    return kind == PrefixKind::verbatim || kind == PrefixKind::verbatim_unc ||
           kind == PrefixKind::verbatim_disk;
}

} // namespace

std::vector<PathComponent> path_components(std::string_view path) {
    std::vector<PathComponent> out;
    const Prefix prefix = parse_prefix(path);
    const bool verbatim = is_verbatim(prefix.kind);
    const auto is_separator = [verbatim](char c) { return c == '\\' || (!verbatim && c == '/'); };

    if (prefix.kind != PrefixKind::none) {
        out.push_back({PathComponentKind::prefix, path.substr(0, prefix.length)});
    }
    std::string_view body = path.substr(prefix.length);
    bool has_root = false;
    if (!body.empty() && is_separator(body.front())) {
        out.push_back({PathComponentKind::root, body.substr(0, 1)});
        body.remove_prefix(1);
        has_root = true;
    } else if (prefix.kind == PrefixKind::unc || prefix.kind == PrefixKind::device) {
        // A network or device prefix always stands for a rooted location.
        out.push_back({PathComponentKind::root, "\\"});
        has_root = true;
    } else if (verbatim) {
        has_root = true;
    }
    // A relative path that starts with "." keeps it, so "./x" and "x" stay different paths.
    if (!has_root && !body.empty() && body.front() == '.' && (body.size() == 1 || is_separator(body[1]))) {
        out.push_back({PathComponentKind::current, body.substr(0, 1)});
        // Removes the dot with its separator; a path of just "." leaves nothing more to walk.
        body.remove_prefix(body.size() == 1 ? 1 : 2);
    }
    // Empty names from doubled or trailing separators are skipped, and so is "." outside verbatim
    // paths: "C:\a\\.\b\" yields the prefix, the root, "a" and "b".
    while (!body.empty()) {
        std::size_t end = 0;
        while (end < body.size() && !is_separator(body[end])) {
            ++end;
        }
        const std::string_view name = body.substr(0, end);
        body.remove_prefix(end < body.size() ? end + 1 : end);
        if (name.empty() || (name == "." && !verbatim)) {
            continue;
        }
        if (name == ".") {
            out.push_back({PathComponentKind::current, name});
        } else if (name == "..") {
            out.push_back({PathComponentKind::parent, name});
        } else {
            out.push_back({PathComponentKind::normal, name});
        }
    }
    return out;
}

// Only a normal last component is a file name: "C:\" and "x\.." answer nothing.
std::optional<std::string_view> path_file_name(std::string_view path) {
    const auto components = path_components(path);
    if (components.empty() || components.back().kind != PathComponentKind::normal) {
        return std::nullopt;
    }
    return components.back().text;
}

bool is_fully_qualified(std::string_view path) {
    const auto components = path_components(path);
    // Without a prefix nothing is fully qualified, so "\x" and "x" both answer false. "C:\x"
    // passes and "C:x" does not.
    if (components.empty() || components[0].kind != PathComponentKind::prefix) {
        return false;
    }
    // Network, verbatim and device prefixes are absolute by themselves; a drive needs its root.
    const std::string_view prefix = components[0].text;
    const bool separator_pair = prefix.size() >= 2 && (prefix[0] == '\\' || prefix[0] == '/') &&
                                (prefix[1] == '\\' || prefix[1] == '/');
    return separator_pair || (components.size() >= 2 && components[1].kind == PathComponentKind::root);
}

// A path ending in its prefix or root has no parent: "C:\" and "\\srv\data" answer false, "C:\a"
// and "a" answer true, and an empty path answers false.
bool path_has_parent(std::string_view path) {
    const auto components = path_components(path);
    if (components.empty()) {
        return false;
    }
    const PathComponentKind last = components.back().kind;
    return last != PathComponentKind::prefix && last != PathComponentKind::root;
}

// Strips separators of both kinds, including a drive's root: "C:\" becomes "C:".
std::string_view without_trailing_separators(std::string_view path) {
    while (!path.empty() && is_any_separator(path.back())) {
        path.remove_suffix(1);
    }
    return path;
}

} // namespace pimbel::core
