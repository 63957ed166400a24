/*
 * Scans three registry Software roots for vendor and product keys whose names match a program's
 * keys and builds leftover items for them. Each vendor subkey is normalised and, unless too short
 * or on the skip list, its product subkeys are normalised too and passed with it to offered_names.
 * Offered products come first, then the vendor key itself. Every item's count comes from a full
 * walk of its subkeys through count_subkeys.
 */
#include "leftover/registry_leftovers.h"

#include <array>

#include "core/normalize.h"
#include "core/word_lists.h"
#include "leftover/match_keys.h"
#include "leftover/ownership.h"

namespace pimbel::leftover {

namespace {

struct ScanRoot {
    Hive hive;
    std::string_view tag;
    std::string_view hive_name;
    std::string_view path;
};

// The machine's 32-bit tree is reached by its name; the user's tree has none of its own.
constexpr std::array<ScanRoot, 3> scan_roots = {{
    {Hive::current_user, "HKCU", "HKEY_CURRENT_USER", "Software"},
    {Hive::local_machine, "HKLM", "HKEY_LOCAL_MACHINE", "SOFTWARE"},
    {Hive::local_machine, "HKLM", "HKEY_LOCAL_MACHINE", "SOFTWARE\\WOW6432Node"},
}};

constexpr std::size_t min_vendor_bytes = 3;

std::string join(std::string_view parent, std::string_view name) {
    std::string path(parent);
    path += '\\';
    path += name;
    return path;
}

LeftoverItem registry_item(const RegistryTree& tree, const ScanRoot& root, std::string key_path) {
    LeftoverItem item;
    // For root HKCU and key path "Software\Acme\Tool", the id is "reg|HKCU|Software\Acme\Tool" and
    // the path is "HKEY_CURRENT_USER\Software\Acme\Tool".
    item.id = "reg|" + std::string(root.tag) + "|" + key_path;
    item.kind = kind_reg;
    item.path = std::string(root.hive_name) + "\\" + key_path;
    item.count = count_subkeys(tree, root.hive, key_path);
    item.confidence = confidence_low;
    return item;
}

} // namespace

std::vector<LeftoverItem> scan_registry_leftovers(const RegistryTree& tree,
                                                  const std::vector<std::string>& keys,
                                                  const OtherPrograms* others) {
    std::vector<LeftoverItem> items;
    for (const ScanRoot& root : scan_roots) {
        const auto vendors = tree.subkey_names(root.hive, root.path);
        if (!vendors) {
            continue;
        }
        for (const std::string& vendor : *vendors) {
            const std::string v = core::normalize_name(vendor);
            if (v.size() < min_vendor_bytes || core::is_registry_skip_name(v)) {
                continue;
            }
            const std::string vendor_path = join(root.path, vendor);
            const std::vector<std::string> products =
                tree.subkey_names(root.hive, vendor_path).value_or(std::vector<std::string>{});
            std::vector<std::string> normalized;
            for (const std::string& product : products) {
                normalized.push_back(core::normalize_name(product));
            }
            const OfferedNames offered =
                offered_names(v, {normalized.begin(), normalized.end()}, keys, others);
            for (const std::size_t i : offered.children) {
                items.push_back(registry_item(tree, root, join(vendor_path, products[i])));
            }
            if (offered.parent) {
                items.push_back(registry_item(tree, root, vendor_path));
            }
        }
    }
    return items;
}

std::uint64_t count_subkeys(const RegistryTree& tree, Hive hive, std::string_view path) {
    // A work list instead of recursion, so the depth of a tree never costs thread stack.
    std::uint64_t count = 0;
    std::vector<std::string> pending{std::string(path)};
    while (!pending.empty()) {
        // Taking from the back makes the walk depth-first; the string is moved out before pop_back
        // destroys the element.
        const std::string key = std::move(pending.back());
        pending.pop_back();
        const auto names = tree.subkey_names(hive, key);
        if (!names) {
            continue;
        }
        // Each name is counted before its own key is tried, so a subkey that fails to open still
        // counts once.
        for (const std::string& name : *names) {
            ++count;
            pending.push_back(join(key, name));
        }
    }
    return count;
}

} // namespace pimbel::leftover
