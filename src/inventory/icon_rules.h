// Which files may hold a program's icon, best first. Pure: the install folder's listing and the
// system root are handed in. Never fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/installed_program.h"

namespace pimbel::inventory {

struct IconCandidate {
    std::string path;
    std::int32_t index = 0;
    bool operator==(const IconCandidate&) const = default;
};

// One file of the install folder's direct listing.
struct FolderFile {
    std::string path;
    std::uint64_t size = 0;
};

extern const std::vector<std::string_view> INSTALLER_WORDS;

// The file stem (name without its last extension), lower-cased in ASCII, holds an installer word.
bool is_installer_like(std::string_view path);

// Plain text prefix test against the system root, both lower-cased.
bool is_under_system_root(std::string_view path, std::string_view system_root);

// `folder_files` are the install folder's direct entries that are files, in listing order.
std::vector<IconCandidate> icon_candidates(const InstalledProgram& record,
                                           const std::vector<FolderFile>& folder_files,
                                           std::string_view system_root);

// File name without its last extension; a name starting with its only dot is all stem.
std::string_view file_stem(std::string_view path);

// Text after the stem's dot; empty when the name has none.
std::string_view file_extension(std::string_view path);

} // namespace pimbel::inventory
