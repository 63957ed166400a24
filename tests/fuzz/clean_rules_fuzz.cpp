// Registry ids of any form. A leftover id's registry target must always be a key strictly below a
// Software tree that names no protected key, in a hive the id named exactly; every refusal carries its
// text. A startup id leads to exactly one Run key, the one whose id text it carries, so the same value
// name in the 64- and 32-bit machine keys can never reach the other key's value or record.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/word_lists.h"
#include "leftover/clean_rules.h"
#include "startup/startup_rules.h"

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

void check_startup_id(std::string_view id) {
    const auto parsed = startup::parse_startup_id(id);
    if (!parsed) {
        check(!id.starts_with("run|") || id.find('|', 4) == std::string_view::npos);
        return;
    }
    if (parsed->kind == startup::StartupId::Kind::folder) {
        check(id == startup::folder_item_id(parsed->path));
        check(parsed->path.find('|') == std::string::npos);
        return;
    }
    check(id == startup::run_item_id(parsed->hive, parsed->name));
    const startup::RunKeySource& key = startup::run_key_source(parsed->hive);
    const startup::ApprovedTarget record = startup::approved_target(*parsed, "");
    check(record.hive == key.hive && record.name == parsed->name);
    check((record.subkey == "Run32") == (key.path == startup::run_key_path_32));
    check(startup::is_current_user(key.hive) == (parsed->hive == startup::hkcu_text));

    // The same name listed from each of the three keys: three ids, each leading back to its own key.
    for (const startup::RunKeySource& source : startup::run_key_sources) {
        const std::string own = startup::run_item_id(source.id_key, parsed->name);
        const auto back = startup::parse_startup_id(own);
        check(back && back->name == parsed->name);
        const startup::RunKeySource& reached = startup::run_key_source(back->hive);
        check(reached.hive == source.hive && reached.path == source.path);
        for (const startup::RunKeySource& other : startup::run_key_sources) {
            check(&other == &source || startup::run_item_id(other.id_key, parsed->name) != own);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string id(reinterpret_cast<const char*>(data), size);
    check_startup_id(id);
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
