/*
 * Picks the drive disk_info reports on and shapes its answer: system_drive_letter reads the first
 * letter of SystemRoot, choose_drive takes the request's first character when it is a letter and
 * otherwise that system letter, and disk_info_json writes the sizes the caller measured.
 */
#include "system/drive_choice.h"

#include "core/json.h"
#include "core/text.h"

namespace pimbel::system {

namespace {

bool is_ascii_letter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

char system_drive_letter(const std::optional<std::string>& system_root) {
    const std::string root = system_root.value_or("C:\\Windows");
    // A root that starts with anything but an ASCII letter, such as a backslash, gives 'C'.
    if (root.empty() || !is_ascii_letter(static_cast<unsigned char>(root[0]))) {
        return 'C';
    }
    return upper(root[0]);
}

DriveChoice choose_drive(const std::optional<std::string>& requested, char system_letter) {
    char letter = system_letter;
    if (requested) {
        const std::string_view trimmed = core::trim(*requested);
        std::size_t pos = 0;
        if (!trimmed.empty()) {
            const char32_t first = core::decode_utf8(trimmed, pos);
            if (is_ascii_letter(first)) {
                letter = static_cast<char>(first);
            }
        }
    }
    // Both sides are upper-cased, so a request of 'd' against system letter 'D' still marks the
    // system drive.
    return DriveChoice{upper(letter), upper(letter) == upper(system_letter)};
}

core::Json disk_info_json(const DriveChoice& drive, std::uint64_t total, std::uint64_t free) {
    core::Json object = core::Json::object();
    object["drive"] = std::string{drive.letter, ':'};
    object["system"] = drive.system;
    object["total"] = total;
    object["free"] = free;
    // Total 100 and free 40 give used 60; free above total gives 0 instead of wrapping around.
    object["used"] = free > total ? 0 : total - free;
    return object;
}

} // namespace pimbel::system
