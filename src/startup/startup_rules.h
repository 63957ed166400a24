// Where startup entries live and how they are named: the Run keys and Startup folders in listing
// order, their labels and StartupApproved subkeys, item ids and their parsing, shortcut names, and
// the texts of failed changes. Pure; parsing answers none for an id of any other shape.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pimbel::startup {

inline constexpr std::string_view hkcu_text = "HKCU";
inline constexpr std::string_view hklm_text = "HKLM";
// Names the machine's 32-bit Run key in item ids, where "HKLM" names its 64-bit one.
inline constexpr std::string_view hklm32_text = "HKLM32";

inline constexpr std::string_view run_key_path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view run_key_path_32 =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view approved_key_path =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
inline constexpr std::string_view startup_folder_subkey = "StartupFolder";
// Below %APPDATA% or %ProgramData%.
inline constexpr std::string_view startup_folder_below =
    "\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";

inline constexpr std::string_view item_not_found_text = "未找到该启动项，请重新扫描";
inline constexpr std::string_view unrecognised_id_text = "无法识别的启动项";
inline constexpr std::string_view run_value_not_found_text = "未找到对应的启动项";
inline constexpr std::string_view missing_target_text = "目标文件不存在";
inline constexpr std::string_view shortcut_delete_failure_prefix = "删除快捷方式失败：";

struct RunKeySource {
    std::string_view hive; // "HKCU" or "HKLM": the root, and the hive the texts name
    std::string_view path;
    std::string_view id_key; // names this very key in item ids
};

// HKCU\Run, HKLM\Run, HKLM\…\WOW6432Node\…\Run. The two machine keys may hold values of the same
// name: their ids differ, so a change reaches only the key its item was listed from.
inline constexpr std::array<RunKeySource, 3> run_key_sources{{
    {hkcu_text, run_key_path, hkcu_text},
    {hklm_text, run_key_path, hklm_text},
    {hklm_text, run_key_path_32, hklm32_text},
}};

// The Run key a run id names: "HKCU", "HKLM32", or the machine's 64-bit key for any other text.
const RunKeySource& run_key_source(std::string_view id_key);

struct FolderSource {
    std::string_view hive;
    std::string_view variable; // the folder is this variable's value followed by startup_folder_below
    std::string_view label;
};

inline constexpr std::array<FolderSource, 2> startup_folder_sources{{
    {hkcu_text, "APPDATA", "启动文件夹（当前用户）"},
    {hklm_text, "ProgramData", "启动文件夹（所有用户）"},
}};

// "注册表 · HKLM\Run", or "… (32 位)" for a key below WOW6432Node.
std::string run_source_label(std::string_view hive, std::string_view key_path);
// "Run32" for a key below WOW6432Node, else "Run".
std::string_view run_approved_subkey(std::string_view key_path);

// True for the hive text "HKCU"; any other text names HKEY_LOCAL_MACHINE.
bool is_current_user(std::string_view hive);

// A name ending in ".lnk" in any letter case.
bool is_shortcut_file_name(std::string_view file_name);
// The file name without a trailing ".lnk", and then without a trailing ".LNK".
std::string shortcut_display_name(std::string_view file_name);

// "run|" + the key's id text + "|" + the value name as listed.
std::string run_item_id(std::string_view id_key, std::string_view value_name);
std::string folder_item_id(std::string_view shortcut_path);

struct StartupId {
    enum class Kind { run, folder };
    Kind kind;
    std::string hive; // run ids only: the key's id text ("HKCU", "HKLM", "HKLM32")
    std::string name; // the Run value's name, or the shortcut's file name
    std::string path; // folder ids only: the shortcut's full path
};

// "run|{hive}|{name}" (the name may hold "|") or "folder|{path}".
std::optional<StartupId> parse_startup_id(std::string_view id);

// Where the StartupApproved record of a found item lives: its hive text, subkey and value name. A run
// id's key decides between the 64- and 32-bit Run records, the item's source label between the two
// folders.
struct ApprovedTarget {
    std::string hive;
    std::string subkey;
    std::string name;
};
ApprovedTarget approved_target(const StartupId& id, std::string_view source);

// A failed registry change: access denied points to elevation, anything else gives the system text.
std::string change_failure_text(std::string_view hive, std::uint32_t code, std::string_view system_text);

} // namespace pimbel::startup
