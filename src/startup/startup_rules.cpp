/*
 * Holds the text rules shared by listing and changing startup entries: source labels, the
 * StartupApproved subkey and hive of an entry's record, and the id format. Ids are built as
 * run|id_key|name or folder|path and read back by parse_startup_id, so the builders and the parser
 * must stay in step.
 */
#include "startup/startup_rules.h"

#include <vector>

#include "core/text.h"
#include "core/windows_path.h"

namespace pimbel::startup {

namespace {

constexpr std::uint32_t error_access_denied = 5;

// Any key path containing WOW6432Node counts as the 32-bit view; the match is case-sensitive.
bool names_32_bit_key(std::string_view key_path) {
    return key_path.find("WOW6432Node") != std::string_view::npos;
}

// Always returns at least one part: text without bars, even empty text, yields one element. A
// trailing bar yields an empty last part; for example, a|b| gives a, b and an empty part.
std::vector<std::string_view> split_at_bars(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

void remove_suffix(std::string& text, std::string_view suffix) {
    if (text.ends_with(suffix)) {
        text.resize(text.size() - suffix.size());
    }
}

} // namespace

std::string run_source_label(std::string_view hive, std::string_view key_path) {
    return "注册表 · " + std::string(hive) + "\\" + (names_32_bit_key(key_path) ? "Run (32 位)" : "Run");
}

std::string_view run_approved_subkey(std::string_view key_path) {
    return names_32_bit_key(key_path) ? "Run32" : "Run";
}

bool is_current_user(std::string_view hive) {
    return hive == hkcu_text;
}

bool is_shortcut_file_name(std::string_view file_name) {
    return core::ends_with_ascii_ci(file_name, ".lnk");
}

// Only the all-lower and all-upper suffix spellings are removed, while is_shortcut_file_name
// accepts any case, so a name ending in .Lnk keeps its extension.
std::string shortcut_display_name(std::string_view file_name) {
    std::string name(file_name);
    remove_suffix(name, ".lnk");
    remove_suffix(name, ".LNK");
    return name;
}

// Any id_key that is neither the current-user text nor hklm32_text resolves to run_key_sources[1].
const RunKeySource& run_key_source(std::string_view id_key) {
    if (id_key == hkcu_text) {
        return run_key_sources[0];
    }
    return id_key == hklm32_text ? run_key_sources[2] : run_key_sources[1];
}

std::string run_item_id(std::string_view id_key, std::string_view value_name) {
    return "run|" + std::string(id_key) + "|" + std::string(value_name);
}

std::string folder_item_id(std::string_view shortcut_path) {
    return "folder|" + std::string(shortcut_path);
}

// split_at_bars always returns at least one part, so parts[0] exists even for an empty id.
std::optional<StartupId> parse_startup_id(std::string_view id) {
    const std::vector<std::string_view> parts = split_at_bars(id);
    if (parts[0] == "run" && parts.size() >= 3) {
        // Everything after the second bar is the value name, bars included.
        const std::size_t name_start = parts[0].size() + 1 + parts[1].size() + 1;
        // Example: for run|X|a|b, name_start is 3 + 1 + 1 + 1 = 6 and the name is a|b.
        return StartupId{StartupId::Kind::run, std::string(parts[1]), std::string(id.substr(name_start)), {}};
    }
    // A folder path containing a bar splits into more than two parts and is rejected. The name is
    // the path's file name, or empty when it has none.
    if (parts[0] == "folder" && parts.size() == 2) {
        const std::string_view path = parts[1];
        return StartupId{StartupId::Kind::folder,
                         {},
                         std::string(core::path_file_name(path).value_or("")),
                         std::string(path)};
    }
    return std::nullopt;
}

ApprovedTarget approved_target(const StartupId& id, std::string_view source) {
    if (id.kind == StartupId::Kind::run) {
        const RunKeySource& key = run_key_source(id.hive);
        return {std::string(key.hive), std::string(run_approved_subkey(key.path)), id.name};
    }
    // A folder id carries no hive, so the hive is read from the source label: a label containing
    // the all-users text means HKLM, and any other label means HKCU.
    const bool all_users = source.find("所有用户") != std::string_view::npos;
    return {std::string(all_users ? hklm_text : hkcu_text), std::string(startup_folder_subkey), id.name};
}

std::string change_failure_text(std::string_view hive, std::uint32_t code, std::string_view system_text) {
    // Only access denied gets the text naming the hive that needs administrator rights; every
    // other code shows the system's own message.
    if (code == error_access_denied) {
        return "权限不足：" + std::string(hive) + " 下的启动项需要管理员身份（可点击标题栏徽标提权重启）";
    }
    return "写入失败：" + std::string(system_text);
}

} // namespace pimbel::startup
