/*
 * Builds the diagnostics report as plain text, one line at a time: a header with time, version,
 * architecture, elevation and configuration folder, then the settings, the history and the
 * installed programs. build_diagnostics_report only formats what it is given.
 * diagnostics_file_name turns a timestamp into a file name that Windows accepts.
 */
#include "system/diagnostics_report.h"

#include <algorithm>

#include "core/app_identity.h"

namespace pimbel::system {

namespace {

#if defined(__x86_64__) || defined(_M_X64)
// Chosen when compiling; a target outside these three fails to build instead of reporting a wrong
// architecture.
constexpr const char* build_arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* build_arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr const char* build_arch = "x86";
#else
#error "unknown target architecture"
#endif

std::string or_dash(const std::string& text) {
    // Keeps the " | " columns readable when a program leaves a field empty.
    return text.empty() ? "—" : text;
}

} // namespace

std::string build_diagnostics_report(const DiagnosticsInputs& inputs) {
    std::string out;
    // Every piece gets its own line feed, so the report always ends with one.
    const auto line = [&out](std::string_view text) {
        out += text;
        out += '\n';
    };
    line("澄岚 PimbelClean 诊断信息");
    line(std::string(31, '='));
    line("生成时间：" + inputs.generated_at);
    line("程序版本：" + std::string(core::app_version));
    line(std::string("系统：windows ") + build_arch);
    line(std::string("管理员权限：") + (inputs.elevated ? "是" : "否"));
    line("配置目录：" + inputs.config_folder);
    line("");
    line("设置（" + std::to_string(inputs.settings.ignoreList.size()) + " 项忽略）：");
    // serialize_settings ends without a line feed, so line supplies it here and for the history
    // below.
    line(store::serialize_settings(inputs.settings));
    line("");
    line("卸载历史：");
    // An empty history shows "（无）" rather than "[]".
    line(inputs.history.empty() ? std::string("（无）") : store::serialize_history(inputs.history));
    line("");
    line("已安装程序（共 " + std::to_string(inputs.programs.size()) + " 个）：");
    // Lists at most diagnostics_program_limit programs: with N programs over a limit L, the first
    // L are printed and one line reports the N − L omitted.
    const std::size_t listed = std::min(inputs.programs.size(), diagnostics_program_limit);
    for (std::size_t i = 0; i < listed; ++i) {
        const inventory::InstalledProgram& p = inputs.programs[i];
        line(p.name + " | " + or_dash(p.publisher) + " | " + or_dash(p.version) + " | " +
             or_dash(p.installLocation));
    }
    if (inputs.programs.size() > listed) {
        line("……其余 " + std::to_string(inputs.programs.size() - listed) + " 个已省略");
    }
    return out;
}

std::string diagnostics_file_name(std::string_view stamp) {
    std::string name = "PimbelClean-diagnostics-";
    for (const char c : stamp) {
        // Colons are not allowed in Windows file names. Each ':' and 'T' becomes '-' and 'Z' is
        // dropped, so a stamp "12:34Z" gives "PimbelClean-diagnostics-12-34.txt".
        if (c == ':' || c == 'T') {
            name += '-';
        } else if (c != 'Z') {
            name += c;
        }
    }
    return name + ".txt";
}

} // namespace pimbel::system
