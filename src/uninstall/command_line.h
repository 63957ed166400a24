// Uninstall commands as texts: choosing one from a record, splitting it into a program and its
// arguments, and quoting an argument list back into a Windows command line. Pure; never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/installed_program.h"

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

// Quotes flip a flag and are dropped; white space outside quotes separates; no backslash escapes.
std::vector<std::string> split_arguments(std::string_view text);

// The program in quotation marks, then each argument after one blank, quoted as CommandLineToArgvW
// reads it back.
std::string build_command_line(std::string_view program, const std::vector<std::string>& args);

} // namespace pimbel::uninstall
