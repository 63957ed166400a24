// A registry held in memory for the leftover scans' tests: keys as full paths below a hive
// ("Software\Vendor\App"), each listing its subkeys in insertion order; a sealed key exists but
// cannot be opened, as a key the account may not read.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "leftover/registry_tree.h"

namespace pimbel::testing {

class MemoryRegistryTree final : public leftover::RegistryTree {
public:
    // Adds the key and every key above it.
    void add(leftover::Hive hive, const std::string& path) {
        std::string parent;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('\\', start), path.size());
            const std::string key = path.substr(0, end);
            auto& children = children_[{hive, parent}];
            const std::string name = path.substr(start, end - start);
            if (std::find(children.begin(), children.end(), name) == children.end()) {
                children.push_back(name);
            }
            children_.try_emplace({hive, key});
            parent = key;
            start = end + 1;
        }
    }
    void seal(leftover::Hive hive, const std::string& path) { sealed_.insert({hive, path}); }

    std::optional<std::vector<std::string>> subkey_names(leftover::Hive hive,
                                                         std::string_view path) const override {
        const std::pair<leftover::Hive, std::string> key{hive, std::string(path)};
        const auto found = children_.find(key);
        if (found == children_.end() || sealed_.contains(key)) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::map<std::pair<leftover::Hive, std::string>, std::vector<std::string>> children_;
    std::set<std::pair<leftover::Hive, std::string>> sealed_;
};

} // namespace pimbel::testing
