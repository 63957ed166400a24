/*
 * Turns a stored uninstall command into a program and its arguments, and builds command lines back
 * from them. choose_uninstall_command picks the text. read_uninstall_command decides where an
 * unquoted full path ends by asking the injected is_file about ever shorter prefixes, and
 * otherwise defers to split_command_line, which hands the remainder to split_arguments.
 * build_command_line and build_batch_command_line go the other way; the latter refuses any text
 * the interpreter cannot receive literally.
 */
#include "uninstall/command_line.h"

#include "core/argument_quoting.h"
#include "core/command_paths.h"
#include "core/text.h"
#include "core/windows_path.h"

namespace pimbel::uninstall {

namespace {

// The program is kept as given; only the remainder is trimmed before it is split.
ParsedCommand make(std::string_view program, std::string_view rest) {
    return {std::string(program), split_arguments(core::trim(rest))};
}

} // namespace

std::optional<std::string> choose_uninstall_command(const inventory::InstalledProgram& record,
                                                    bool preferQuiet) {
    // Pointers to the two fields, so swapping the order copies no text.
    const std::string* order[2] = {&record.uninstallString, &record.quietUninstallString};
    if (preferQuiet) {
        std::swap(order[0], order[1]);
    }
    for (const std::string* candidate : order) {
        if (!core::trim(*candidate).empty()) {
            // Returned as stored, untrimmed: with uninstall "  " and quiet "u.exe /S", the quiet
            // text wins even without preferQuiet.
            return *candidate;
        }
    }
    return std::nullopt;
}

ParsedCommand split_command_line(std::string_view text) {
    if (text.starts_with('"')) {
        const std::size_t close = text.find('"', 1);
        if (close != std::string_view::npos) {
            return make(text.substr(1, close - 1), text.substr(close + 1));
        }
    }
    if (const auto end = core::unquoted_exe_end(text)) {
        return make(text.substr(0, *end), text.substr(*end));
    }
    // Last resort: the program ends at the first white space, or it is the whole text when there
    // is none.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (core::is_white_space(core::decode_utf8(text, pos))) {
            return make(text.substr(0, start), text.substr(pos));
        }
    }
    return {std::string(text), {}};
}

UninstallCommand read_uninstall_command(std::string_view text, const FileExists& is_file) {
    const bool quoted = text.starts_with('"') && text.find('"', 1) != std::string_view::npos;
    if (quoted || !core::is_fully_qualified(text)) {
        return {split_command_line(text), false, {}};
    }
    // Where white space starts: each is the end of a shorter candidate, tried from the longest.
    std::vector<std::size_t> cuts;
    // Starting as true means leading white space makes no cut, and a run of blanks gives only one
    // cut, at its first blank.
    bool after_space = true;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const bool space = core::is_white_space(core::decode_utf8(text, pos));
        if (space && !after_space) {
            cuts.push_back(start);
        }
        after_space = space;
    }
    // The whole text is tried before any cut, so a file whose name holds blanks and that has no
    // arguments runs as one path.
    if (is_file(text)) {
        return {{std::string(text), {}}, false, {}};
    }
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        const std::string_view program = text.substr(0, *cut);
        if (is_file(program)) {
            return {make(program, text.substr(*cut)), true, {}};
        }
    }
    const auto exe_end = core::unquoted_exe_end(text);
    return {{}, false, std::string(exe_end ? text.substr(0, *exe_end) : text)};
}

std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool quoted = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = core::decode_utf8(text, pos);
        // A quotation mark only toggles the flag: `a "b c" d""e` splits into a, b c and de, and a
        // lone "" adds no argument, since an empty current is never pushed.
        if (cp == U'"') {
            quoted = !quoted;
        } else if (!quoted && core::is_white_space(cp)) {
            if (!current.empty()) {
                args.push_back(std::move(current));
                current.clear();
            }
        } else {
            // The code point's bytes are copied as they are, so UTF-8 text survives unchanged.
            current.append(text.substr(start, pos - start));
        }
    }
    if (!current.empty()) {
        args.push_back(std::move(current));
    }
    return args;
}

std::string build_command_line(std::string_view program, const std::vector<std::string>& args) {
    // The program is wrapped in quotation marks without escaping; only the arguments go through
    // quote_argument.
    std::string line = "\"";
    line.append(program);
    line.push_back('"');
    for (const std::string& arg : args) {
        line.push_back(' ');
        line.append(core::quote_argument(arg));
    }
    return line;
}

bool is_batch_file(std::string_view path) {
    // "x.BAT. ." reduces to "x.BAT" and counts as a batch file; a path made only of dots and
    // blanks reduces to nothing and does not.
    const std::size_t end = path.find_last_not_of(". ");
    const std::string_view name =
        end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
    return core::ends_with_ascii_ci(name, ".bat") || core::ends_with_ascii_ci(name, ".cmd");
}

namespace {

// Inside quotation marks the interpreter still expands %NAME% and ends the command at a line
// break, a quotation mark would end the quoted part, and a NUL would cut the line short: none of
// them can be passed literally.
bool batch_can_pass(std::string_view text) {
    using namespace std::string_view_literals;
    // The sv literal keeps the NUL as a fifth character to search for; a plain string literal
    // would end just before it.
    return text.find_first_of("\"%\r\n\0"sv) == std::string_view::npos;
}

// Letters, digits and signs the interpreter never treats specially: such an argument is passed as
// it stands, so a batch file comparing "%1" with "/q" still sees /q.
bool batch_plain(std::string_view text) {
    // An empty argument is not plain, so it is written as "" and still reaches the batch file as
    // an argument.
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && std::string_view("/\\-_.:+@#{}[]~$").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

platform::Result<std::string, BatchRefusal> build_batch_command_line(std::string_view interpreter,
                                                                     std::string_view batch,
                                                                     const std::vector<std::string>& args) {
    if (!batch_can_pass(batch)) {
        return platform::Failure{BatchRefusal{std::string(batch)}};
    }
    // With /s the interpreter drops the first and the last quotation mark after /c and runs what is
    // between them.
    std::string line = "\"";
    line.append(interpreter);
    line.append("\" /d /v:off /s /c \"\"");
    line.append(batch);
    line.push_back('"');
    for (const std::string& arg : args) {
        if (!batch_can_pass(arg)) {
            // The refusal carries the offending argument, so the caller can show it.
            return platform::Failure{BatchRefusal{arg}};
        }
        line.push_back(' ');
        if (batch_plain(arg)) {
            line.append(arg);
        } else {
            line.push_back('"');
            line.append(arg);
            line.push_back('"');
        }
    }
    line.push_back('"');
    return line;
}

} // namespace pimbel::uninstall
