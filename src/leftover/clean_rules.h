// Which deletion a leftover id asks for, and the rules registry cleaning must pass before anything is
// opened. Pure: every id gets a target or one refusal text, and nothing here fails.
#pragma once

#include <string>
#include <string_view>

namespace pimbel::leftover {

inline constexpr std::string_view unrecognised_item_text = "无法识别的清理项";

enum class CleanTargetKind { refused, file_system, registry };
enum class RegistryHive { current_user, local_machine };

struct CleanTarget {
    CleanTargetKind kind = CleanTargetKind::refused;
    std::string path;  // the result's path: the file-system path, the full key name, or the id itself
    std::string error; // why nothing may be deleted; set only when refused

    // Registry targets: the key to open below the hive, and the subkey to delete below it. An empty
    // leaf empties the parent of its subkeys and values and keeps the key.
    RegistryHive hive = RegistryHive::local_machine;
    std::string parent;
    std::string leaf;
};

// "fs|" + path, or "reg|" + "HKCU" or "HKLM" + "|" + a key path that lies strictly below a Software
// tree (or its WOW6432Node), names no protected key and has a parent. Any other tag, and a key path
// holding a NUL (which the system would cut short and so name another key), is not recognised.
CleanTarget classify_clean_id(std::string_view id);

} // namespace pimbel::leftover
