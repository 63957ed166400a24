/*
 * Computes the places of product codes in the background, one thread per start call, and lets
 * readers block until their code is settled. start moves fresh codes into pending_ under the
 * mutex. The worker then calls compute without the lock, moves each fresh code from pending_ into
 * known_ and notifies done_, while wait_for sleeps on done_ for as long as its code is pending.
 * codes_without_folder and with_install_places pick the same records: Windows Installer entries
 * with a product code and no install location. The destructor joins every stored thread, so no
 * worker outlives the members it writes.
 */
#include "bridge/install_places.h"

#include <utility>

namespace pimbel::bridge {

InstallPlacesCache::~InstallPlacesCache() {
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void InstallPlacesCache::start(const std::vector<std::string>& codes, ComputePlaces compute) {
    std::vector<std::string> fresh;
    {
        const std::lock_guard lock(mutex_);
        for (const std::string& code : codes) {
            // A code counts as fresh only when it is neither known nor pending; insert's second
            // result also drops repeats within codes, so ["A","A"] gives one fresh code.
            if (!known_.contains(code) && pending_.insert(code).second) {
                fresh.push_back(code);
            }
        }
        if (fresh.empty()) {
            return;
        }
    }
    // fresh is captured by copy, so the worker keeps its own list after start returns.
    auto work = [this, fresh, compute = std::move(compute)] {
        std::map<std::string, inventory::ProductPlaces> found;
        try {
            found = compute(fresh);
        } catch (...) {
            // A product whose places cannot be computed keeps the entry's own texts.
        }
        const std::lock_guard lock(mutex_);
        for (const std::string& code : fresh) {
            // operator[] on found yields empty places for any code compute left out or when
            // compute threw, so each fresh code still leaves pending_ and its waiters wake.
            known_[code] = found[code];
            pending_.erase(code);
        }
        done_.notify_all();
    };
    try {
        std::thread thread(std::move(work));
        const std::lock_guard lock(mutex_);
        threads_.push_back(std::move(thread));
    } catch (const std::system_error&) {
        const std::lock_guard lock(mutex_);
        for (const std::string& code : fresh) {
            known_[code] = {};
            pending_.erase(code);
        }
        done_.notify_all();
    }
}

std::optional<inventory::ProductPlaces> InstallPlacesCache::wait_for(const std::string& code) {
    std::unique_lock lock(mutex_);
    // A code never passed to start is neither pending nor known, so the wait ends at once and the
    // answer is none.
    done_.wait(lock, [&] { return !pending_.contains(code); });
    const auto found = known_.find(code);
    return found == known_.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> codes_without_folder(const std::vector<inventory::InstalledProgram>& programs) {
    std::vector<std::string> codes;
    for (const auto& p : programs) {
        if (p.installerKind == inventory::InstallerKind::windows_installer && p.installLocation.empty() &&
            !p.productCode.empty()) {
            codes.push_back(p.productCode);
        }
    }
    return codes;
}

inventory::InstalledProgram with_install_places(InstallPlacesCache& cache,
                                                inventory::InstalledProgram record) {
    if (record.installerKind != inventory::InstallerKind::windows_installer || record.productCode.empty() ||
        !record.installLocation.empty()) {
        return record;
    }
    if (const auto places = cache.wait_for(record.productCode)) {
        record.installLocation = places->folder;
        // Only an empty icon source takes the product icon, and its index is set to 0 with it.
        if (record.iconSource.empty()) {
            record.iconSource = places->icon;
            record.iconIndex = 0;
        }
    }
    return record;
}

} // namespace pimbel::bridge
