/*
 * Answers the quarantine commands by reading and changing quarantine records and shaping their
 * held items into JSON. Restore and purge first collect a record's held items, then run the
 * quarantine operation and pair its reports with those items by index, so each result carries the
 * item's clean id when it has one. Start-up runs recovery on the calling thread and hands expiry
 * to a detached thread only when records exist.
 */
#include "leftover/quarantine_commands.h"

#include <thread>

#include "core/command_error.h"
#include "core/utc_time.h"
#include "leftover/clean_result.h"
#include "leftover/clean_rules.h"
#include "quarantine/quarantine.h"
#include "quarantine/record.h"
#include "store/store_files.h"

namespace pimbel::leftover {

namespace {

const std::string missing_record_text = "隔离区中没有这条记录（可能已被清除或已撤销）";

// Gives the same kind strings a scan uses: "reg" for registry items, otherwise "folder" or "file"
// by whether the item is a directory.
std::string item_kind(const quarantine::Item& item) {
    if (item.kind == quarantine::ItemKind::registry) {
        return "reg";
    }
    return item.directory ? "folder" : "file";
}

// A registry item goes back only where its deletion was allowed: the cleaning rules for a leftover
// key, the entry's own Uninstall key for a forced removal.
std::string registry_place_refusal(const quarantine::Item& item) {
    // An item with no id gets the empty answer, as does an id the rules classify as a registry
    // target; any other id gets the classifier's error text.
    if (item.id.empty()) {
        return {};
    }
    const CleanTarget target = classify_clean_id(item.id);
    return target.kind == CleanTargetKind::registry ? std::string() : target.error;
}

core::Json reports_json(const std::vector<quarantine::ItemReport>& reports,
                        const std::vector<quarantine::Item>& items) {
    core::Json answer = core::Json::array();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const quarantine::ItemReport& report = reports[i];
        CleanResult result;
        // Falls back to the report's path when there is no item at that index or the item has no
        // id.
        result.id = i < items.size() && !items[i].id.empty() ? items[i].id : report.path;
        result.path = report.path;
        result.ok = report.ok;
        result.error = report.error;
        // A failed item frees nothing, so its size is reported as 0.
        result.freedKb = report.ok ? report.sizeKb : 0;
        answer.push_back(to_json(result));
    }
    return answer;
}

// The held items of a record, in the order a restore or purge reports them.
std::vector<quarantine::Item> held_items(const std::string& id) {
    for (const quarantine::Record& record : quarantine::list_records()) {
        if (record.id == id) {
            std::vector<quarantine::Item> items;
            for (const quarantine::Item& item : record.items) {
                if (quarantine::is_held(item)) {
                    items.push_back(item);
                }
            }
            return items;
        }
    }
    // An unknown id gives no items, so reports_json labels every result by its path.
    return {};
}

} // namespace

core::Json list_quarantine() {
    const store::Settings settings = store::load_settings();
    core::Json records = core::Json::array();
    std::uint64_t total = 0;
    for (const quarantine::Record& record : quarantine::list_records()) {
        core::Json items = core::Json::array();
        for (const quarantine::Item& item : record.items) {
            if (!quarantine::is_held(item)) {
                continue;
            }
            items.push_back({{"id", item.id},
                             {"path", item.path},
                             {"kind", item_kind(item)},
                             {"sizeKb", item.sizeKb},
                             {"count", item.count}});
        }
        const std::uint64_t size = quarantine::held_size_kb(record);
        total += size;
        // Expiry is creation time plus the configured days in seconds: created at 1000 with 7 days
        // gives 1000 + 604800 = 605800.
        records.push_back({{"id", record.id},
                           {"kind", record.kind == quarantine::RecordKind::force ? "force" : "clean"},
                           {"program", record.program},
                           {"createdAt", core::format_utc_stamp(record.created)},
                           {"expiresAt", core::format_utc_stamp(
                                             record.created + std::int64_t{86400} * settings.quarantineDays)},
                           {"sizeKb", size},
                           {"items", items}});
    }
    return {{"days", settings.quarantineDays}, {"totalKb", total}, {"records", records}};
}

core::Json restore_quarantine(const std::string& id) {
    // Read before restore_record runs, so the list reflects the record as it stood before the
    // restore.
    const std::vector<quarantine::Item> items = held_items(id);
    const auto reports = quarantine::restore_record(id, registry_place_refusal);
    if (!reports) {
        throw core::CommandError(missing_record_text);
    }
    return reports_json(*reports, items);
}

core::Json purge_quarantine(const std::optional<std::string>& id) {
    std::vector<std::string> ids;
    if (id) {
        ids.push_back(*id);
    } else {
        for (const quarantine::Record& record : quarantine::list_records()) {
            // Without an id, only records in the kept state are purged.
            if (record.state == quarantine::RecordState::kept) {
                ids.push_back(record.id);
            }
        }
    }
    core::Json answer = core::Json::array();
    for (const std::string& record_id : ids) {
        const std::vector<quarantine::Item> items = held_items(record_id);
        const auto reports = quarantine::purge_record(record_id);
        if (!reports) {
            // A named record that is gone is an error, while during a purge of everything a record
            // that vanished is just skipped.
            if (id) {
                throw core::CommandError(missing_record_text);
            }
            continue;
        }
        for (core::Json& result : reports_json(*reports, items)) {
            answer.push_back(std::move(result));
        }
    }
    return answer;
}

void quarantine_start_up() {
    // Recovery runs on this thread before the record check, so half-finished work is settled
    // before the records are listed below.
    quarantine::recover(registry_place_refusal);
    // Nothing held, nothing to expire: a start touches neither the settings' folder nor the disk.
    if (quarantine::list_records().empty()) {
        return;
    }
    std::thread([] {
        try {
            // Any exception from loading settings or expiring records ends the thread quietly and
            // is never rethrown.
            quarantine::expire_records(core::utc_seconds_now(), store::load_saved_settings().quarantineDays);
        } catch (...) {
            // Nothing to report to: the next start or cleaning tries again.
        }
    }).detach();
}

} // namespace pimbel::leftover
