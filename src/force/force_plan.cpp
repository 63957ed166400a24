/*
 * Builds the checked plan of a forced removal from one program's record and the list of all
 * installed programs. System entries are refused first; then the folder target is settled, and
 * only if that gives no refusal is the Uninstall key target settled, each skipped step leaving a
 * note. The file system is reached only through the injected environment: existence,
 * canonicalisation, the deletion policy on the registered location, and this executable's own
 * path. A plan left with neither a folder nor a key is refused as a whole.
 */
#include "force/force_plan.h"

#include <algorithm>

#include "core/quotes.h"
#include "core/text.h"
#include "core/windows_path.h"
#include "force/path_keys.h"

namespace pimbel::force {

namespace {

// At most this many names are listed in the note; with 7 shared programs the first five are shown,
// followed by " 等 7 个".
constexpr std::size_t shown_shared_names = 5;

// True when `inner` equals `outer` or lies below it, compared name by name without regard to case.
bool is_same_or_inside(std::string_view inner, std::string_view outer) {
    // Both sides are reduced by folder_key before splitting, so the match is component by
    // component on those keys, kind and text alike.
    const std::string inner_key = folder_key(inner);
    const std::string outer_key = folder_key(outer);
    const auto inner_parts = core::path_components(inner_key);
    const auto outer_parts = core::path_components(outer_key);
    // An outer with no components never matches, so an empty location cannot count as holding
    // everything; an outer with more components than the inner cannot contain it.
    if (outer_parts.empty() || outer_parts.size() > inner_parts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < outer_parts.size(); ++i) {
        if (inner_parts[i].kind != outer_parts[i].kind || inner_parts[i].text != outer_parts[i].text) {
            return false;
        }
    }
    return true;
}

std::string shared_note(const std::vector<std::string>& names) {
    std::string shown;
    for (std::size_t i = 0; i < names.size() && i < shown_shared_names; ++i) {
        if (i > 0) {
            shown += "、";
        }
        shown += names[i];
    }
    if (names.size() > shown_shared_names) {
        shown += " 等 " + std::to_string(names.size()) + " 个";
    }
    return "注意：该目录同时是其他已安装程序的安装位置（" + shown + "），删除后这些程序的条目可能失效";
}

// Fills the folder target and its notes; answers a refusal text, or empty.
std::string plan_folder(const inventory::InstalledProgram& program, bool deleteDirectory,
                        const std::vector<inventory::InstalledProgram>& all,
                        const PlanEnvironment& environment, ForcePlan& plan) {
    if (!deleteDirectory) {
        plan.notes.emplace_back("按你的选择未删除安装目录");
        return {};
    }
    // Each early return below leaves the folder target unset and is a note, not a refusal.
    const std::string location(core::unquote(program.installLocation));
    if (location.empty()) {
        plan.notes.emplace_back("注册表未记录安装目录，已跳过文件删除（可稍后在「残留清理」中处理）");
        return {};
    }
    // Existence is checked before canonicalising, so a missing folder becomes a note rather than a
    // refusal from the failed resolution.
    if (!environment.is_existing_directory(location)) {
        plan.notes.push_back("安装目录不存在，已跳过文件删除：" + location);
        return {};
    }
    const Canonical canonical = environment.canonicalise(location);
    if (!canonical.path) {
        return "无法解析安装目录：" + canonical.error;
    }
    // The policy's own entry point, given the location as registered: it refuses what the canonical
    // form alone would hide (a path that depends on the current folder).
    if (const PathVerdict verdict = environment.check_deletable_path(location); !verdict.passed()) {
        return verdict.refusal();
    }
    std::string folder = display_path(*canonical.path);
    // Compared in display form against the canonical folder; when the executable's path cannot be
    // had, this check is skipped.
    if (const auto own = environment.own_executable(); own && is_same_or_inside(display_path(*own), folder)) {
        return "安装目录包含澄岚自身，已拒绝强制卸载";
    }
    // Sharing is only a warning: the folder stays a target.
    if (const std::vector<std::string> names = shared_programs(program, folder, location, all);
        !names.empty()) {
        plan.notes.push_back(shared_note(names));
    }
    plan.folder = std::move(folder);
    plan.recorded_folder = location;
    return {};
}

// Never refuses: every failure here is a note, and the key target stays unset.
void plan_registry(const inventory::InstalledProgram& program, bool deleteRegistry, ForcePlan& plan) {
    if (!deleteRegistry) {
        plan.notes.emplace_back("按你的选择未删除注册表卸载项");
        return;
    }
    const auto parsed = inventory::parse_program_id(program.id);
    if (!parsed) {
        plan.notes.emplace_back("无法从条目来源定位注册表键，已跳过卸载项删除");
        return;
    }
    // A parsed tag that resolve_source_tag does not know is skipped here, so the key target only
    // carries resolvable tags.
    if (!inventory::resolve_source_tag(parsed->first)) {
        plan.notes.emplace_back("注册表来源无法识别，已跳过卸载项删除");
        return;
    }
    plan.registry = RegistryTarget{parsed->first, parsed->second};
}

} // namespace

ForcePlanOutcome build_force_plan(const inventory::InstalledProgram& program, bool deleteDirectory,
                                  bool deleteRegistry, const std::vector<inventory::InstalledProgram>& all,
                                  const PlanEnvironment& environment) {
    ForcePlanOutcome outcome;
    // Decided before any environment call, so nothing is touched for a system component.
    if (program.system) {
        outcome.refusal = "该条目被识别为系统组件，强制卸载已拒绝；请使用官方卸载程序";
        return outcome;
    }
    outcome.refusal = plan_folder(program, deleteDirectory, all, environment, outcome.plan);
    if (outcome.refused()) {
        return outcome;
    }
    plan_registry(program, deleteRegistry, outcome.plan);
    // Reached also when the user declined both steps, since each then leaves only a note.
    if (!outcome.plan.folder && !outcome.plan.registry) {
        outcome.refusal = "没有可执行的操作：安装目录与注册表项都无法处理";
    }
    return outcome;
}

std::vector<std::string> shared_programs(const inventory::InstalledProgram& program, std::string_view folder,
                                         std::string_view recorded,
                                         const std::vector<inventory::InstalledProgram>& all) {
    std::vector<std::string> names;
    for (const inventory::InstalledProgram& other : all) {
        const std::string_view location = core::unquote(other.installLocation);
        // A program is skipped by id, not by name, so another entry with the same name but another
        // id still counts.
        if (other.id == program.id || location.empty() ||
            !(is_same_or_inside(location, folder) ||
              (!recorded.empty() && is_same_or_inside(location, recorded)))) {
            continue;
        }
        // Duplicate names are kept once; two entries both named "A" below the folder give one "A".
        if (std::find(names.begin(), names.end(), other.name) == names.end()) {
            names.push_back(other.name);
        }
    }
    // Sorted by bytes, so the note's first five names do not depend on the order of `all`.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pimbel::force
