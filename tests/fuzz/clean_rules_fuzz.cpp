// Leftover ids of any form: a registry target must always be a key strictly below a Software tree
// that names no protected key, in a hive the id named exactly; every refusal carries its text.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/word_lists.h"
#include "leftover/clean_rules.h"

using namespace pimbel;

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::string> segments(const std::string& lowered) {
    std::vector<std::string> out;
    std::string piece;
    for (const char c : lowered + '\\') {
        if (c == '\\') {
            if (!piece.empty()) {
                out.push_back(piece);
            }
            piece.clear();
        } else {
            piece += c;
        }
    }
    return out;
}

void check_registry_target(std::string_view id, const leftover::CleanTarget& target) {
    check(id.starts_with("reg|HKCU|") || id.starts_with("reg|HKLM|"));
    check((target.hive == leftover::RegistryHive::current_user) == id.starts_with("reg|HKCU|"));
    const std::string_view key_path = id.substr(9);
    check(key_path.find('\0') == std::string_view::npos);
    check(target.parent + "\\" + target.leaf == key_path);
    check(target.parent.find_first_not_of('\\') != std::string::npos);

    // The key that goes: the leaf below the parent, or the parent itself when it is emptied.
    const std::vector<std::string> parts = segments(core::to_lower(target.parent + "\\" + target.leaf));
    check(!parts.empty() && parts[0] == "software");
    const std::size_t below = parts.size() >= 2 && parts[1] == "wow6432node" ? 2 : 1;
    check(parts.size() > below);
    for (std::size_t i = below; i < parts.size(); ++i) {
        check(!core::is_registry_skip_name(parts[i]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string id(reinterpret_cast<const char*>(data), size);
    const leftover::CleanTarget target = leftover::classify_clean_id(id);
    switch (target.kind) {
    case leftover::CleanTargetKind::file_system:
        check(id.starts_with("fs|") && target.path == id.substr(3) && target.error.empty());
        break;
    case leftover::CleanTargetKind::registry:
        check(target.error.empty());
        check_registry_target(id, target);
        break;
    case leftover::CleanTargetKind::refused:
        check(!target.error.empty());
        check(target.path == id || target.path.starts_with("HKEY_CURRENT_USER\\") ||
              target.path.starts_with("HKEY_LOCAL_MACHINE\\"));
        break;
    }
    return 0;
}
