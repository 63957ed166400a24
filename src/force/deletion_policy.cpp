#include "force/deletion_policy.h"

#include <windows.h>

#include "platform/environment.h"
#include "platform/final_path.h"
#include "platform/system_error.h"
#include "platform/wide.h"

namespace pimbel::force {

namespace {

// "Low" inside the Local folder, as the path is joined: no separator is added after one that is
// already there, nor after a bare drive.
std::string append_component(std::string base, std::string_view name) {
    const bool bare_drive = base.size() == 2 && base[1] == ':';
    if (!base.empty() && base.back() != '\\' && base.back() != '/' && !bare_drive) {
        base += '\\';
    }
    base += name;
    return base;
}

std::vector<std::string> canonical_roots(const std::vector<std::string>& roots) {
    std::vector<std::string> out;
    for (const std::string& root : roots) {
        auto canonical = platform::canonical_path(root);
        if (canonical) {
            out.push_back(std::move(canonical).value());
        }
    }
    return out;
}

} // namespace

std::vector<std::string> allowed_roots() {
    const auto value = [](std::string_view variable) {
        return platform::get_environment_variable(variable).value_or(std::string());
    };
    const std::string local = value("LOCALAPPDATA");
    const std::string candidates[] = {
        value("ProgramFiles"), value("ProgramFiles(x86)"),
        value("ProgramData"),  local,
        value("APPDATA"),      local.empty() ? std::string() : append_component(local, "Low"),
    };
    std::vector<std::string> roots;
    for (const std::string& root : candidates) {
        if (!root.empty()) {
            roots.push_back(root);
        }
    }
    return roots;
}

std::vector<std::string> fixed_drive_roots() {
    std::vector<std::string> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (GetDriveTypeW(platform::to_wide(root).c_str()) == DRIVE_FIXED) {
            roots.push_back(root);
        }
    }
    return roots;
}

bool is_inside_root(std::string_view canonical_path, std::string_view root) {
    const auto canonical_root = platform::canonical_path(root);
    return canonical_root && is_inside_canonical_root(canonical_path, *canonical_root);
}

PathVerdict check_deletable_path(std::string_view path) {
    const auto canonical = platform::canonical_path(path);
    if (!canonical) {
        return PathVerdict::refuse("无法解析路径：" + platform::system_error_text(canonical.error()));
    }
    const PolicyRoots roots{canonical_roots(allowed_roots()), canonical_roots(fixed_drive_roots())};
    return check_canonical_path(*canonical, roots);
}

} // namespace pimbel::force
