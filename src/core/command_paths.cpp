/*
 * Pulls paths out of registry texts with the shared trimming, quote and case-insensitive helpers.
 * exe_path_from_command tries a closed leading quotation first and otherwise falls back on
 * unquoted_exe_end, which also gives other callers just the end position.
 */
#include "core/command_paths.h"

#include "core/quotes.h"
#include "core/text.h"
#include "core/windows_path.h"

namespace pimbel::core {

std::optional<std::string> last_path_component(std::string_view path) {
    std::string_view text = core::strip_quotes(core::trim(path));
    // Trailing separators are dropped first, so a folder path ending in a separator still answers
    // its last name.
    while (!text.empty() && (text.back() == '\\' || text.back() == '/')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    const auto name = core::path_file_name(text);
    if (!name) {
        return std::nullopt;
    }
    return std::string(*name);
}

namespace {

// The five blanks that may end an unquoted executable path; vertical tab is not one of them.
bool ends_unquoted_path(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

} // namespace

std::optional<std::string> exe_path_from_command(std::string_view command) {
    const std::string_view text = core::trim(command);
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close != std::string_view::npos) {
            const std::string_view inner = text.substr(1, close - 1);
            // A closed quotation decides alone: one not ending in .exe gives none without an
            // unquoted scan, while an unclosed opening quote falls through to that scan.
            if (inner.size() <= 3 || !core::ends_with_ascii_ci(inner, ".exe")) {
                return std::nullopt;
            }
            return std::string(inner);
        }
    }
    if (const auto end = unquoted_exe_end(text)) {
        return std::string(text.substr(0, *end));
    }
    return std::nullopt;
}

std::optional<std::size_t> unquoted_exe_end(std::string_view text) {
    // The first qualifying match wins: in C:\x.exe.bak run.exe /s the .exe at position 4 is
    // followed by '.', so the scan goes on and answers 20, just past run.exe.
    for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
        if (core::starts_with_ascii_ci(text.substr(i), ".exe") &&
            (i + 4 == text.size() || ends_unquoted_path(text[i + 4]))) {
            return i + 4;
        }
    }
    return std::nullopt;
}

} // namespace pimbel::core
