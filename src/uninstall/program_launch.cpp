#include "uninstall/launcher.h"

#include "core/text.h"
#include "platform/environment.h"
#include "platform/module_path.h"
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

// Answers a folder from an API that takes a buffer and answers the length it needs.
template <typename Get> std::wstring folder_from(Get get) {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const UINT length = get(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);
    }
}

std::wstring own_folder() {
    const auto path = platform::executable_path();
    const auto* text = std::get_if<std::wstring>(&path);
    if (text == nullptr) {
        return {};
    }
    const std::size_t slash = text->find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : text->substr(0, slash);
}

std::vector<std::wstring> search_folders() {
    std::vector<std::wstring> folders = {
        own_folder(),
        folder_from([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); }),
        folder_from([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); }),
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

std::optional<std::wstring> resolve_program(const std::string& program, std::string& error_text) {
    const std::wstring wide = platform::to_wide(program);
    if (wide.empty() || is_separator(wide.back())) {
        error_text = "program path has no file name";
        return std::nullopt;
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
    error_text = "program not found";
    return std::nullopt;
}

LaunchResult launch_program(const std::string& program, const std::vector<std::string>& args) {
    LaunchResult result;
    const auto resolved = resolve_program(program, result.error_text);
    if (!resolved) {
        return result;
    }
    std::wstring command_line = platform::to_wide(build_command_line(platform::from_wide(*resolved), args));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(resolved->c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &info)) {
        result.error = GetLastError();
        result.error_text = platform::system_error_text(result.error);
        return result;
    }
    CloseHandle(info.hThread);
    result.process.reset(info.hProcess);
    return result;
}

} // namespace pimbel::uninstall
