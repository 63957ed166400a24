// Moving what cleaning and forced removal would delete into the quarantine, and taking it back out:
// restore to the original places, purge for good, expire by age, and recovery of an operation cut
// short. Every step is written to the record before and after it happens, so a process killed at
// any point leaves each item either at its place or in the quarantine, never half-moved. One lock
// serialises every quarantine operation of the process. Nothing here throws except the test seam.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarantine/record.h"

namespace pimbel::quarantine {

// Called after every durable step. Tests throw from it to stop an operation right there, as a
// killed process would; the product passes none.
using StepSeam = std::function<void()>;

struct ItemOutcome {
    enum class Status {
        moved,    // in the quarantine now
        missing,  // nothing at the path
        refused,  // the policy refused: untouched
        failed,   // the move failed: untouched (a registry tree is written back whole)
        no_place, // its volume has no quarantine: untouched, can only be deleted for good
    };
    Status status = Status::failed;
    std::string error;      // refused: the refusal; failed: the system error text
    std::uint32_t code = 0; // failed: the system error code
};

// Text for an item whose volume has no place for a quarantine.
extern const std::string no_place_text;

// Whether the volume holding `path` has a quarantine to take it (made when missing) and the records
// have their home: asked before a step that must not be left half done.
bool has_place_for(std::string_view path);

// Whether the records, and registry trees moved aside, have their home.
bool has_home();

// One cleaning or forced removal being moved into one record; holds the quarantine's lock for its
// whole life. The record appears with its first moved item and is closed by finish() (or the
// destructor).
class Intake {
public:
    Intake(RecordKind kind, std::string program, StepSeam seam = {});
    ~Intake();
    Intake(const Intake&) = delete;
    Intake& operator=(const Intake&) = delete;

    // The file, folder or link at `path` (as given), judged by the deletion policy on the object it
    // opens and renamed through that handle into its volume's quarantine.
    ItemOutcome move_path(std::string_view path, std::string id, std::uint64_t sizeKb, std::uint64_t count);

    // The key `leaf` below the open `parent` (whole key path `key` below the hive "HKCU" or "HKLM"),
    // written into the record with every value and subkey, then deleted without following links.
    // An empty leaf takes the parent's content and keeps the key.
    ItemOutcome move_key(HKEY parent, std::wstring_view leaf, std::string hive, std::string key,
                         std::string display, std::string id);

    // The record's id once an item was moved; empty before, and after a finish() that kept none.
    const std::string& record_id() const { return record_.id; }

    // Closes the record: kept when it holds anything, gone otherwise.
    void finish();

private:
    void step();
    bool save();
    bool start_record();
    void drop_last_item();

    std::unique_lock<std::mutex> lock_;
    Record record_;
    std::wstring home_;
    StepSeam seam_;
    bool started_ = false;
    bool finished_ = false;
};

// One item of a restore or purge, answered like a cleaning's result.
struct ItemReport {
    std::string path;
    bool ok = false;
    std::string error;
    std::uint64_t sizeKb = 0;
};

// A registry item's place checked as its deletion was: empty when allowed, else the refusal.
using RegistryPlaceCheck = std::function<std::string(const Item& item)>;

// Every record in the quarantine, newest first; unreadable ones are left out.
std::vector<Record> list_records();

// Puts every held item of the record back where it was, exactly (bytes, times, attributes, values
// and types). An item whose place was taken since, or that the policy refuses there, stays in the
// quarantine with its reason; the record goes once nothing is left in it. Fails (nullopt) when no
// record has that id.
std::optional<std::vector<ItemReport>> restore_record(std::string_view id, const RegistryPlaceCheck& check,
                                                      StepSeam seam = {});

// Deletes the record's items for good through the link-safe removal, then the record.
std::optional<std::vector<ItemReport>> purge_record(std::string_view id, StepSeam seam = {});

// Purges every record made `days` or more days before `now`; answers how many went.
std::size_t expire_records(std::int64_t now, std::uint32_t days);

// Finishes or undoes what a killed process left: an interrupted cleaning is rolled back (every item
// back at its place), an interrupted restore or purge is carried to its end.
void recover(const RegistryPlaceCheck& check);

} // namespace pimbel::quarantine
