// Uninstall commands as texts: choosing one from a record, splitting it into a program and its
// arguments, and quoting an argument list back into a Windows command line. Pure; never fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/installed_program.h"
#include "platform/result.h"

namespace pimbel::uninstall {

struct ParsedCommand {
    std::string program;
    std::vector<std::string> args;
};

// The first of (uninstall, quiet) — or (quiet, uninstall) when preferQuiet — whose trimmed text is
// not empty, as stored.
std::optional<std::string> choose_uninstall_command(const inventory::InstalledProgram& record,
                                                    bool preferQuiet);

// `text` is trimmed and not empty.
ParsedCommand split_command_line(std::string_view text);

// Whether a path names an existing file (a folder does not count). Injected, so the rule below
// stays portable.
using FileExists = std::function<bool(std::string_view path)>;

// An uninstall command read for running.
struct UninstallCommand {
    ParsedCommand parsed;
    // The program is an unquoted path cut at white space: it is run as it names a file, never with
    // ".exe" added, since "C:\Tools\My" cut from "C:\Tools\My App\uninst.cmd" must never become
    // a planted "C:\Tools\My.exe".
    bool cut_at_space = false;
    // Not empty: no prefix of an unquoted full path names a file; the program text to report.
    std::string missing;
};

// A quoted command, or one that does not start with a full path ("MsiExec.exe /X{…}"), splits as
// split_command_line does. An unquoted full path with white space in it ("C:\Program
// Files\Telegram Desktop\uninstall.bat") runs the longest prefix ending at white space or at the
// end that names an existing file, the whole text first; the rest are its arguments. When none does,
// `missing` is what the ".exe" rule reads as the program, or the whole text.
UninstallCommand read_uninstall_command(std::string_view text, const FileExists& is_file);

// Quotes flip a flag and are dropped; white space outside quotes separates; no backslash escapes.
std::vector<std::string> split_arguments(std::string_view text);

// The program in quotation marks, then each argument after one blank, quoted as CommandLineToArgvW
// reads it back.
std::string build_command_line(std::string_view program, const std::vector<std::string>& args);

// A program the system runs through the command interpreter (".bat" or ".cmd", any case, trailing
// dots and blanks ignored as Windows ignores them).
bool is_batch_file(std::string_view path);

// A text the command interpreter could not receive literally: it holds a quotation mark, a percent
// sign, a line break or a NUL.
struct BatchRefusal {
    std::string text;
};

// The command line that runs a batch file through the interpreter at `interpreter`, without AutoRun
// commands or delayed expansion. The batch file's path and every argument that holds anything but
// letters, digits and a few plain signs are quoted, so that & | < > ^ ( ) and the interpreter's
// argument separators reach the batch file as text.
platform::Result<std::string, BatchRefusal> build_batch_command_line(std::string_view interpreter,
                                                                     std::string_view batch,
                                                                     const std::vector<std::string>& args);

} // namespace pimbel::uninstall
