#include "uninstall/program_launch.h"

#include "core/text.h"
#include "core/windows_path.h"
#include "platform/environment.h"
#include "platform/process_start.h"
#include "platform/system_error.h"
#include "platform/system_programs.h"
#include "platform/wide.h"
#include "uninstall/command_line.h"

namespace pimbel::uninstall {

namespace {

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Programs of the system that uninstall commands name bare ("MsiExec.exe /X{…}"): only the system
// folder's copy runs, whatever else holds a program of that name.
constexpr std::wstring_view system_program_names[] = {L"msiexec.exe", L"rundll32.exe", L"cmd.exe",
                                                      L"regsvr32.exe"};

bool is_system_program_name(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    for (const std::wstring_view known : system_program_names) {
        if (lower == known) {
            return true;
        }
    }
    return false;
}

// The system folder, the Windows folder, then the fully qualified folders of PATH. Never this
// program's own folder nor the current folder: a copy run from a download folder must not run a
// planted "msiexec.exe" lying beside it or wherever it was started from.
std::vector<std::wstring> search_folders() {
    std::vector<std::wstring> folders;
    for (auto folder : {platform::system_folder(), platform::windows_folder()}) {
        if (folder) {
            folders.push_back(std::move(folder).value());
        }
    }
    if (const auto path = platform::get_environment_variable("PATH")) {
        const std::wstring list = platform::to_wide(*path);
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(L';', start), list.size());
            std::wstring folder = list.substr(start, end - start);
            // PATH entries are sometimes written in quotation marks.
            if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
                folder = folder.substr(1, folder.size() - 2);
            }
            // "." and other relative entries name the current folder.
            if (core::is_fully_qualified(platform::from_wide(folder))) {
                folders.push_back(std::move(folder));
            }
            start = end + 1;
        }
    }
    return folders;
}

} // namespace

platform::Result<std::wstring, std::string> resolve_program(const std::string& program, ExeSuffix suffix) {
    const std::wstring wide = platform::to_wide(program);
    if (wide.empty() || is_separator(wide.back())) {
        return platform::Failure{"program path has no file name"};
    }
    if (wide.find_first_of(L"\\/") != std::wstring::npos) {
        if (suffix == ExeSuffix::allowed && !core::ends_with_ascii_ci(program, ".exe") &&
            exists(wide + L".exe")) {
            return wide + L".exe";
        }
        return wide;
    }
    const std::wstring name = wide.find(L'.') == std::wstring::npos ? wide + L".exe" : wide;
    if (is_system_program_name(name)) {
        auto program = platform::system_program(name);
        if (!program || !exists(*program)) {
            return platform::Failure{"program not found"};
        }
        return std::move(program).value();
    }
    for (const std::wstring& folder : search_folders()) {
        if (folder.empty()) {
            continue;
        }
        std::wstring candidate = folder;
        if (!is_separator(candidate.back())) {
            candidate += L'\\';
        }
        candidate += name;
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return candidate;
        }
    }
    return platform::Failure{"program not found"};
}

LaunchResult launch_program(const std::string& program, const std::vector<std::string>& args, HANDLE job,
                            ExeSuffix suffix) {
    const auto resolved = resolve_program(program, suffix);
    if (!resolved) {
        return platform::Failure{platform::SystemError{0, resolved.error()}};
    }
    platform::ProcessStart start;
    const std::string resolved_text = platform::from_wide(*resolved);
    if (is_batch_file(resolved_text)) {
        // Started for the system, a batch file would get its arguments through the interpreter
        // unquoted, where & | < > ^ start other commands.
        auto interpreter = platform::system_program(L"cmd.exe");
        if (!interpreter) {
            return platform::Failure{platform::system_error(interpreter.error())};
        }
        start.application = std::move(interpreter).value();
        auto line = build_batch_command_line(platform::from_wide(start.application), resolved_text, args);
        if (!line) {
            return platform::Failure{platform::SystemError{
                0, "参数含有批处理文件无法安全接收的字符（引号、百分号或换行）：" + line.error().text}};
        }
        start.command_line = platform::to_wide(*line);
    } else {
        start.application = *resolved;
        start.command_line = platform::to_wide(build_command_line(resolved_text, args));
    }
    start.flags = CREATE_UNICODE_ENVIRONMENT;
    start.job = job;
    auto started = platform::start_process(start);
    if (!started) {
        return platform::Failure{platform::system_error(started.error())};
    }
    return std::move(started->process);
}

} // namespace pimbel::uninstall
