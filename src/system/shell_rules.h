// The checks and texts of the shell-opening commands: which links may be opened, how Explorer's one
// argument is quoted, and the texts of a failed elevation or link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pimbel::system {

// Only links that start with exactly "http://" or "https://" (lower case) reach the shell, and only
// without white space, control characters or quotation marks: the shell puts the link into the
// browser's command line, where a quotation mark could end the link and start browser options.
bool is_web_url(std::string_view url);

// Explorer's full path and one argument, each quoted as programs split their command lines.
std::string explorer_command_line(std::string_view explorer, std::string_view argument);

// "提权未完成：{reason}（代码 {code}）".
std::string elevation_failure_text(std::int64_t code);

// "无法打开链接（代码 {code}）".
std::string url_failure_text(std::int64_t code);

} // namespace pimbel::system
