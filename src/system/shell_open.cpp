/*
 * Opens folders and files in Explorer and web links through the shell, checking the input before
 * anything starts. Each command validates its argument, then either starts Explorer directly
 * through the Launcher or hands the link to the shell's "open" verb. Failures become a
 * CommandError carrying a message for the user.
 */
#include <windows.h>

#include "core/command_error.h"
#include "platform/file_status.h"
#include "platform/system_error.h"
#include "platform/system_programs.h"
#include "platform/wide.h"
#include "system/commands.h"
#include "system/shell_rules.h"

namespace pimbel::system {

namespace {

// Windows' own Explorer by its full path: an "explorer.exe" planted beside this program must not run.
void start_explorer(const std::string& argument, Launcher& launcher) {
    const auto explorer = platform::explorer_program();
    if (!explorer) {
        throw core::CommandError(platform::system_error_text(explorer.error()));
    }
    // The same full path is both the program that is started and the first argument of its command
    // line.
    const std::string application = platform::from_wide(*explorer);
    if (const auto started =
            launcher.start_process(application, explorer_command_line(application, argument));
        !started) {
        throw core::CommandError(platform::system_error_text(started.error()));
    }
}

} // namespace

core::Json open_in_explorer(const std::string& path, Launcher& launcher) {
    // An empty path is reported as an unknown install location; a path that does not exist is
    // reported together with the path itself.
    if (path.empty()) {
        throw core::CommandError("安装位置未知");
    }
    if (!platform::path_exists(path)) {
        throw core::CommandError("路径不存在：" + path);
    }
    start_explorer(path, launcher);
    return nullptr;
}

core::Json reveal_in_explorer(const std::string& path, Launcher& launcher) {
    if (!platform::path_exists(path)) {
        throw core::CommandError("文件不存在");
    }
    select_in_explorer(path, launcher);
    return nullptr;
}

void select_in_explorer(const std::string& path, Launcher& launcher) {
    // "/select," and the path form a single argument, quoted together, so Explorer opens the
    // containing folder with that item selected.
    start_explorer("/select," + path, launcher);
}

core::Json open_url(const std::string& url, Launcher& launcher) {
    if (!is_web_url(url)) {
        throw core::CommandError("只支持 http/https 链接");
    }
    const std::int64_t code = launcher.shell_execute("open", url);
    // A result of 32 or less is a shell failure code, and it is reported with that code.
    if (code <= 32) {
        throw core::CommandError(url_failure_text(code));
    }
    return nullptr;
}

} // namespace pimbel::system
