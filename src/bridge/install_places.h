// The places (folder, icon) of Windows Installer products whose entries name no install folder,
// computed in the background after a listing and kept for the session. Readers wait only while a
// computation that covers their product runs. Never throws.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "inventory/installed_program.h"
#include "inventory/msi_products.h"

namespace pimbel::bridge {

using ComputePlaces =
    std::function<std::map<std::string, inventory::ProductPlaces>(const std::vector<std::string>& codes)>;

class InstallPlacesCache {
public:
    InstallPlacesCache() = default;
    InstallPlacesCache(const InstallPlacesCache&) = delete;
    InstallPlacesCache& operator=(const InstallPlacesCache&) = delete;
    ~InstallPlacesCache();

    // Starts computing, on a thread of its own, the codes that are neither known nor pending.
    void start(const std::vector<std::string>& codes, ComputePlaces compute);

    // The places of a product, once known; none for a code never asked for.
    std::optional<inventory::ProductPlaces> wait_for(const std::string& code);

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::map<std::string, inventory::ProductPlaces> known_;
    std::set<std::string> pending_;
    std::vector<std::thread> threads_;
};

// The products of a listing whose places must be computed: Windows Installer entries without an
// install folder.
std::vector<std::string> codes_without_folder(const std::vector<inventory::InstalledProgram>& programs);

// The record with its product's folder as install location and its product icon as icon source,
// where the entry names none; other records unchanged.
inventory::InstalledProgram with_install_places(InstallPlacesCache& cache,
                                                inventory::InstalledProgram record);

} // namespace pimbel::bridge
