#include "uninstall/program_launch.h"

#include "core/text.h"
#include "platform/environment.h"
#include "platform/module_path.h"
#include "platform/process_start.h"
#include "platform/sized_buffer.h"
#include "platform/system_error.h"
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

// Answers a folder from an API that takes a buffer and answers the length it needs; empty when the
// call fails.
template <typename Get> std::wstring folder_from(Get get) {
    std::wstring buffer;
    const auto written = platform::fill_sized(buffer, MAX_PATH, [&](std::wstring& b) {
        return platform::length_answer(get(b.data(), static_cast<UINT>(b.size())), b.size());
    });
    if (!written) {
        return {};
    }
    buffer.resize(*written);
    return buffer;
}

std::wstring own_folder() {
    const auto path = platform::executable_path();
    if (!path) {
        return {};
    }
    const std::size_t slash = path->find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path->substr(0, slash);
}

std::wstring system_folder() {
    return folder_from([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); });
}

// The system's folders come before this program's own: a copy run from a download folder must not
// run a planted "msiexec.exe" lying beside it.
std::vector<std::wstring> search_folders() {
    std::vector<std::wstring> folders = {
        system_folder(),
        folder_from([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); }),
        own_folder(),
    };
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
            folders.push_back(std::move(folder));
            start = end + 1;
        }
    }
    return folders;
}

} // namespace

platform::Result<std::wstring, std::string> resolve_program(const std::string& program) {
    const std::wstring wide = platform::to_wide(program);
    if (wide.empty() || is_separator(wide.back())) {
        return platform::Failure{"program path has no file name"};
    }
    if (wide.find_first_of(L"\\/") != std::wstring::npos) {
        if (!core::ends_with_ascii_ci(program, ".exe") && exists(wide + L".exe")) {
            return wide + L".exe";
        }
        return wide;
    }
    const std::wstring name = wide.find(L'.') == std::wstring::npos ? wide + L".exe" : wide;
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

LaunchResult launch_program(const std::string& program, const std::vector<std::string>& args, HANDLE job) {
    const auto resolved = resolve_program(program);
    if (!resolved) {
        return platform::Failure{platform::SystemError{0, resolved.error()}};
    }
    platform::ProcessStart start;
    const std::string resolved_text = platform::from_wide(*resolved);
    if (is_batch_file(resolved_text)) {
        // Started for the system, a batch file would get its arguments through the interpreter
        // unquoted, where & | < > ^ start other commands.
        start.application = system_folder() + L"\\cmd.exe";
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
