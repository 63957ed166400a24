/*
 * Moves files, folders and registry trees into a quarantine record and later restores or purges
 * them. Each record has a folder holding a JSON record file, so an interrupted operation can be
 * finished or undone. Intake builds a record: each item is appended in state moving and saved
 * before it is moved, then marked moved and saved again. restore_record, purge_record,
 * expire_records and recover read records back and drive run_restore, run_purge or roll_back.
 * These save after each state change and call the step seam between steps. The public functions
 * hold quarantine_lock while they run.
 */
#include "quarantine/quarantine.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "core/json.h"
#include "core/quarantine_name.h"
#include "core/utc_time.h"
#include "force/checked_removal.h"
#include "force/deletion_policy.h"
#include "force/path_keys.h"
#include "platform/file_io.h"
#include "platform/final_path.h"
#include "platform/registry_links.h"
#include "platform/remove_tree.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "quarantine/key_snapshot.h"
#include "quarantine/key_tree.h"
#include "quarantine/quarantine_folder.h"

namespace pimbel::quarantine {

// Returned as the error text of a no_place outcome, both when a file move fails across volumes and
// when no record can be started for a key.
const std::string no_place_text = "该项所在的磁盘无法建立隔离区，只能永久删除";

namespace {

std::mutex quarantine_lock;
// Passed with the creation time to record_id so records made in the same second get different ids;
// it only grows within the process.
std::atomic<std::uint32_t> sequence{0};

const wchar_t record_file_name[] = L"record.json";

std::wstring join(const std::wstring& folder, const std::wstring& name) {
    return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

std::wstring record_folder(const std::wstring& home, const std::string& id) {
    return join(home, platform::to_wide(id));
}

// The file is replaced atomically, so a reader finds either the old or the new record.
bool write_record(const std::wstring& home, const Record& record) {
    return platform::write_file_atomically(join(record_folder(home, record.id), record_file_name),
                                           serialize_record(record))
        .ok();
}

// A record whose stored id differs from its folder name answers nullopt, so it is never acted on
// under another id.
std::optional<Record> read_record(const std::wstring& home, std::string_view id) {
    const auto text = platform::read_whole_file(join(record_folder(home, std::string(id)), record_file_name));
    if (!text) {
        return std::nullopt;
    }
    auto record = parse_record(*text);
    if (!record || record->id != id) {
        return std::nullopt;
    }
    return record;
}

bool is_missing_code(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// True when something (a link counts as itself) stands at the path; an error other than "not
// found" counts as taken, so nothing is ever put over what cannot be seen.
bool place_taken(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return !is_missing_code(GetLastError());
}

// Joins the two 32-bit halves: high 1 and low 2 give 4294967298.
std::uint64_t filetime_value(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

LARGE_INTEGER large(std::uint64_t value) {
    LARGE_INTEGER result;
    result.QuadPart = static_cast<LONGLONG>(value);
    return result;
}

// Flags outside this set, such as directory or reparse point, describe what the object is; they
// are masked off before setting.
constexpr DWORD settable_attributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Puts the item's own times and attributes back on the object itself (a link as the link).
void apply_basic_info(const std::wstring& path, const Item& item) {
    // FILE_FLAG_OPEN_REPARSE_POINT gives a link its own times rather than its target's.
    // BACKUP_SEMANTICS lets folders open. A failed open or set leaves the object with whatever
    // times it has, silently.
    const platform::unique_file handle(
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) {
        return;
    }
    FILE_BASIC_INFO basic{};
    basic.CreationTime = large(item.creation_time);
    basic.LastAccessTime = large(item.access_time);
    basic.LastWriteTime = large(item.write_time);
    const DWORD attributes = item.attributes & settable_attributes;
    // Zero in FileAttributes means leave the attributes unchanged, so FILE_ATTRIBUTE_NORMAL is
    // given to clear them all.
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof basic);
}

HKEY hive_root(const std::string& hive) {
    // Any hive string other than HKCU maps to HKEY_LOCAL_MACHINE.
    return hive == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The key path split into its parent and leaf; an empty leaf names the key itself (emptied, kept).
struct KeyPlace {
    std::wstring parent;
    std::wstring leaf;
};

// An unnamed snapshot, from capture_content, keeps the whole key path as parent. Otherwise the
// parent is the path up to its last backslash and the leaf is the snapshot name. For example, key
// Software\A\B with snapshot name B gives parent Software\A and leaf B.
KeyPlace key_place(const Item& item, const KeySnapshot& snapshot) {
    const std::wstring key = platform::to_wide(item.key);
    if (snapshot.name.empty()) {
        return {key, {}};
    }
    const std::size_t cut = key.rfind(L'\\');
    return {cut == std::wstring::npos ? std::wstring() : key.substr(0, cut),
            std::wstring(snapshot.name.begin(), snapshot.name.end())};
}

std::optional<KeySnapshot> read_snapshot(const Item& item) {
    // item.stored names the snapshot file; a missing file and unparsable text both answer nullopt.
    const auto text = platform::read_whole_file(platform::to_wide(item.stored));
    if (!text) {
        return std::nullopt;
    }
    return parse_key_snapshot(*text);
}

// Writes the tree back at its place. `merge` adds only what is missing (finishing a cut-short step).
std::uint32_t write_back(const Item& item, const KeySnapshot& snapshot, bool merge) {
    // Missing parent levels are created. Then the tree is written into the parent itself for an
    // emptied key, or as a named subkey below it. 0 means success; otherwise the system code is
    // returned.
    const KeyPlace place = key_place(item, snapshot);
    auto parent = create_key_path(hive_root(item.hive), place.parent);
    if (!parent) {
        return parent.error();
    }
    const platform::Result<void> written = place.leaf.empty()
                                               ? write_key_content(parent->get(), snapshot, merge)
                                               : write_key(parent->get(), snapshot, merge);
    return written ? 0 : written.error();
}

// The place of a registry item is taken when its key exists again (or holds anything, for a key
// that was only emptied) or a link stands on its way.
bool key_place_taken(const Item& item, const KeySnapshot& snapshot) {
    // Any failure caused by meeting a link, or other than plain not-found, counts as taken.
    auto key = platform::open_key_without_links(hive_root(item.hive), platform::to_wide(item.key), KEY_READ);
    if (!key) {
        return key.error().through_link() || !is_missing_code(key.error().code);
    }
    // A deleted key counts as taken as soon as it exists again, even empty.
    if (!snapshot.name.empty()) {
        return true;
    }
    // If the query fails, both counts stay 0 and the place is judged free.
    DWORD subkeys = 0;
    DWORD values = 0;
    RegQueryInfoKeyW(key->get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    return subkeys != 0 || values != 0;
}

// The nearest existing folder above the path, canonical, with the missing names after it: the form
// the policy judges a place that does not exist yet by.
std::optional<std::string> canonical_place(const std::wstring& path) {
    // Walks upward one name at a time, collecting the removed names in tail, until a prefix
    // resolves. For C:\a\b where only C:\a exists, the answer is the canonical C:\a plus \b. A
    // bare C: gets its backslash so it names the root. A trailing backslash, or a prefix of three
    // characters or fewer that does not resolve, answers nullopt.
    std::wstring tail;
    std::wstring current = path;
    while (true) {
        const std::size_t cut = current.find_last_of(L'\\');
        if (cut == std::wstring::npos || cut + 1 >= current.size()) {
            return std::nullopt;
        }
        tail = L'\\' + current.substr(cut + 1) + tail;
        current = current.substr(0, cut);
        if (current.size() == 2 && current[1] == L':') {
            current += L'\\';
        }
        auto canonical = platform::canonical_path(platform::from_wide(current));
        if (canonical) {
            std::string base = *canonical;
            if (base.ends_with('\\')) {
                base.pop_back();
            }
            return base + platform::from_wide(tail);
        }
        if (current.size() <= 3) {
            return std::nullopt;
        }
    }
}

// Removes a folder of ours (a record folder or a stored item) through the link-safe removal.
void remove_ours(const std::wstring& path) {
    // A target that fails to open is left where it is, and the removal result is ignored.
    platform::RemovalTarget target = platform::RemovalTarget::open(platform::from_wide(path));
    if (target.error() == 0) {
        (void)target.remove();
    }
}

// The record folders of the id on other volumes than home, where its stored items lie.
std::vector<std::wstring> item_folders(const std::wstring& home, const Record& record) {
    // Registry items are skipped, as are file items stored in the record folder under home. Each
    // other folder is listed once.
    std::vector<std::wstring> folders;
    for (const Item& item : record.items) {
        if (item.kind != ItemKind::file_system || item.stored.empty()) {
            continue;
        }
        const std::wstring stored = platform::to_wide(item.stored);
        const std::wstring folder = stored.substr(0, stored.find_last_of(L'\\'));
        if (folder != record_folder(home, record.id) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

void remove_record(const std::wstring& home, const Record& record) {
    for (const std::wstring& folder : item_folders(home, record)) {
        remove_ours(folder);
    }
    // The record file goes last: until then a restart still knows what the folder holds.
    remove_ours(record_folder(home, record.id));
}

// Lets run_purge and run_restore save the record and call the seam between steps. It holds only
// references, so the home, record and seam must outlive it.
class Steps {
public:
    Steps(const std::wstring& home, Record& record, const StepSeam& seam)
        : home_(home), record_(record), seam_(seam) {}

    void save() {
        write_record(home_, record_);
        step();
    }
    void step() const {
        if (seam_) {
            seam_();
        }
    }

private:
    const std::wstring& home_;
    Record& record_;
    const StepSeam& seam_;
};

// Moves a stored file-system item back to its place and puts its times and attributes back.
ItemReport put_back_path(const Item& item, bool check_policy) {
    // The report starts as failed with the item's path and size; every early return keeps ok false
    // and sets an error text.
    ItemReport report{item.path, false, {}, item.sizeKb};
    const std::wstring original = platform::to_wide(item.path);
    const std::wstring stored = platform::to_wide(item.stored);
    if (GetFileAttributesW(stored.c_str()) == INVALID_FILE_ATTRIBUTES) {
        report.error = "隔离区中的该项已不存在，无法撤销";
        return report;
    }
    // Nothing is ever moved over an existing object.
    if (place_taken(original)) {
        report.error = "原位置已有同名文件或文件夹，为免覆盖未撤销该项";
        return report;
    }
    // roll_back and the finishing of an interrupted restore pass false and skip this check.
    if (check_policy) {
        // The item is not there yet, so its canonical form is built from the nearest existing
        // parent, and the policy judges both forms.
        const auto place = canonical_place(original);
        if (!place) {
            report.error = "无法解析原位置，未撤销该项";
            return report;
        }
        const force::PathVerdict verdict = force::check_path_as_given_and_resolved(item.path, *place);
        if (!verdict.passed()) {
            report.error = verdict.refusal();
            return report;
        }
    }
    const std::size_t cut = original.find_last_of(L'\\');
    // cut > 2 skips a drive root: for C:\x the cut is 2 and C: needs no creating.
    if (cut != std::wstring::npos && cut > 2) {
        platform::create_folders(original.substr(0, cut));
    }
    platform::RemovalTarget target = platform::RemovalTarget::open(item.stored);
    if (target.error() != 0) {
        report.error = "撤销失败：" + platform::system_error_text(target.error());
        return report;
    }
    if (const auto moved = target.move_to(original); !moved) {
        report.error = "撤销失败：" + moved.error().text;
        return report;
    }
    // Runs on the object at its original path, once it is back there.
    apply_basic_info(original, item);
    report.ok = true;
    return report;
}

ItemReport put_back_key(const Item& item, bool merge, const RegistryPlaceCheck& check) {
    // merge is true only for an item whose restore was cut short; then the policy check and the
    // place check are skipped. The write always uses merge, so only missing parts are added.
    ItemReport report{item.path, false, {}, 0};
    const auto snapshot = read_snapshot(item);
    if (!snapshot) {
        report.error = "隔离区中的该项已不存在，无法撤销";
        return report;
    }
    if (!merge) {
        if (check) {
            // A non-empty string from the check is the refusal text reported for the item.
            if (std::string refusal = check(item); !refusal.empty()) {
                report.error = std::move(refusal);
                return report;
            }
        }
        if (key_place_taken(item, *snapshot)) {
            report.error = "原位置已有同名注册表项，为免覆盖未撤销该项";
            return report;
        }
    }
    if (const std::uint32_t error = write_back(item, *snapshot, true); error != 0) {
        report.error = "撤销失败：" + platform::system_error_text(error);
        return report;
    }
    // The snapshot file goes only once the tree is back; the deletion result is not checked.
    DeleteFileW(platform::to_wide(item.stored).c_str());
    report.ok = true;
    return report;
}

// Purges one stored item for good; a missing one counts as gone.
ItemReport purge_item(const Item& item) {
    // The report starts as ok. A registry item is only its snapshot file, deleted without checking
    // the result.
    ItemReport report{item.path, true, {}, item.sizeKb};
    if (item.kind == ItemKind::registry) {
        DeleteFileW(platform::to_wide(item.stored).c_str());
        return report;
    }
    platform::RemovalTarget target = platform::RemovalTarget::open(item.stored);
    if (target.error() != 0) {
        // A stored item that is already gone counts as purged.
        if (!is_missing_code(target.error())) {
            report.ok = false;
            report.error = "删除失败：" + platform::system_error_text(target.error());
        }
        return report;
    }
    if (const auto removed = target.remove(); !removed) {
        report.ok = false;
        report.error = "删除失败：" + removed.error().text;
    }
    return report;
}

// A record whose items are all gone (or back) goes; otherwise what is left stays held, and the next
// purge or undo tries again.
void settle_record(const std::wstring& home, Record& record, bool emptied) {
    if (emptied) {
        remove_record(home, record);
        return;
    }
    // kept is the state restore_record and purge_record accept, so a later call can retry.
    record.state = RecordState::kept;
    write_record(home, record);
}

std::vector<ItemReport> run_purge(const std::wstring& home, Record& record, const StepSeam& seam) {
    // The record is saved as purging before any item goes, so recover finishes the purge if the
    // process stops. Item states are not changed here. On a later purge, an item already removed
    // is found missing and counts as gone.
    Steps steps(home, record, seam);
    record.state = RecordState::purging;
    steps.save();
    std::vector<ItemReport> reports;
    bool all_gone = true;
    for (Item& item : record.items) {
        if (!is_held(item) && item.state != ItemState::moving) {
            continue;
        }
        ItemReport report = purge_item(item);
        all_gone = all_gone && report.ok;
        reports.push_back(std::move(report));
        steps.step();
    }
    settle_record(home, record, all_gone);
    steps.step();
    return reports;
}

std::vector<ItemReport> run_restore(const std::wstring& home, Record& record, const RegistryPlaceCheck& check,
                                    const StepSeam& seam) {
    // A record already restoring, resumed by recover, is not saved again before its items. Each
    // item is saved as restoring before it is touched and saved again after, so a restart knows
    // which item was in flight.
    Steps steps(home, record, seam);
    if (record.state != RecordState::restoring) {
        record.state = RecordState::restoring;
        steps.save();
    }
    std::vector<ItemReport> reports;
    for (Item& item : record.items) {
        if (!is_held(item)) {
            continue;
        }
        // An item already on its way back when a restore was cut short is finished without the
        // place check: what stands there now is (part of) the item itself.
        const bool interrupted = item.state == ItemState::restoring;
        if (!interrupted) {
            item.state = ItemState::restoring;
            steps.save();
        }
        ItemReport report;
        if (item.kind == ItemKind::file_system) {
            // An interrupted file item whose stored copy is gone was already moved back, so it is
            // reported done without another move.
            const bool already_back =
                interrupted &&
                GetFileAttributesW(platform::to_wide(item.stored).c_str()) == INVALID_FILE_ATTRIBUTES;
            report = already_back ? ItemReport{item.path, true, {}, item.sizeKb}
                                  : put_back_path(item, !interrupted);
        } else {
            report = put_back_key(item, interrupted, check);
        }
        // A failed restore sets the item back to moved, so a later restore or purge can take it
        // up.
        item.state = report.ok ? ItemState::restored : ItemState::moved;
        steps.save();
        reports.push_back(std::move(report));
    }
    const bool all_back = std::none_of(record.items.begin(), record.items.end(),
                                       [](const Item& item) { return is_held(item); });
    settle_record(home, record, all_back);
    steps.step();
    return reports;
}

// An interrupted cleaning: every item that may have moved goes back to its place.
void roll_back(const std::wstring& home, Record& record) {
    for (Item& item : record.items) {
        // Only items still moving or already moved can have left their place.
        if (item.state != ItemState::moving && item.state != ItemState::moved) {
            continue;
        }
        if (item.kind == ItemKind::file_system) {
            if (GetFileAttributesW(platform::to_wide(item.stored).c_str()) == INVALID_FILE_ATTRIBUTES) {
                item.state = ItemState::restored; // never moved
                continue;
            }
            // No policy check: the item goes back to where it was just taken from.
            item.state = put_back_path(item, false).ok ? ItemState::restored : ItemState::moved;
        } else {
            const auto snapshot = read_snapshot(item);
            if (!snapshot) {
                item.state = ItemState::restored; // the tree was never written, so never deleted
                continue;
            }
            // Adds back only what is missing: a deletion cut short leaves part of the tree.
            item.state = write_back(item, *snapshot, true) == 0 ? ItemState::restored : ItemState::moved;
            // The snapshot file stays until the tree is back.
            if (item.state == ItemState::restored) {
                DeleteFileW(platform::to_wide(item.stored).c_str());
            }
        }
    }
    const bool all_back = std::none_of(record.items.begin(), record.items.end(),
                                       [](const Item& item) { return is_held(item); });
    // The new item states reach the record file only through settle_record here.
    settle_record(home, record, all_back);
}

// Only subfolders whose names pass is_record_id count; reparse points are skipped, so a link is
// never taken as a record.
std::vector<std::string> record_ids(const std::wstring& home) {
    std::vector<std::string> ids;
    WIN32_FIND_DATAW data{};
    const platform::unique_find_handle find(FindFirstFileW(join(home, L"*").c_str(), &data));
    if (!find) {
        return ids;
    }
    do {
        const std::string name = platform::from_wide(data.cFileName);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && is_record_id(name)) {
            ids.push_back(name);
        }
    } while (FindNextFileW(find.get(), &data));
    return ids;
}

std::vector<Record> read_all(const std::wstring& home) {
    std::vector<Record> records;
    for (const std::string& id : record_ids(home)) {
        if (auto record = read_record(home, id)) {
            records.push_back(std::move(*record));
        }
    }
    // Sorted by id in descending string order.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.id > b.id; });
    return records;
}

} // namespace

bool has_home() {
    return home_folder().ok();
}

bool has_place_for(std::string_view path) {
    // True only when the path's volume has a quarantine folder that opens and the home folder
    // exists too.
    const auto root = volume_root_of(platform::to_wide(path));
    return root && open_quarantine_folder(*root).ok() && has_home();
}

Intake::Intake(RecordKind kind, std::string program, StepSeam seam)
    : lock_(quarantine_lock), seam_(std::move(seam)) {
    record_.kind = kind;
    record_.program = std::move(program);
}

Intake::~Intake() {
    // Unwinding from a seam stop leaves the record as a killed process would.
    if (!finished_ && std::uncaught_exceptions() == 0) {
        try {
            finish();
        } catch (...) {
            // A seam stop: the record stays as a killed process would leave it.
        }
    }
}

void Intake::step() {
    if (seam_) {
        seam_();
    }
}

bool Intake::save() {
    const bool written = write_record(home_, record_);
    step();
    return written;
}

// The record folder is made lazily, on the first item that needs it. A folder that already exists
// leads to a new id, up to 100 tries; any other error stops at once. On failure the id is cleared,
// so no id names a folder that was not made.
bool Intake::start_record() {
    if (started_) {
        return true;
    }
    auto home = home_folder();
    if (!home) {
        return false;
    }
    home_ = *home;
    record_.created = core::utc_seconds_now();
    for (int attempt = 0; attempt < 100; ++attempt) {
        record_.id = quarantine::record_id(record_.created, sequence.fetch_add(1));
        if (CreateDirectoryW(record_folder(home_, record_.id).c_str(), nullptr)) {
            started_ = true;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    record_.id.clear();
    return false;
}

void Intake::drop_last_item() {
    // Removes the item just pushed and saves the record without it, for a move that did not
    // happen.
    record_.items.pop_back();
    save();
}

ItemOutcome Intake::move_path(std::string_view path, std::string id, std::uint64_t sizeKb,
                              std::uint64_t count) {
    // Attributes and times are read before the move, since they are what a restore puts back.
    const std::wstring wide_path = platform::to_wide(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool have_data = GetFileAttributesExW(wide_path.c_str(), GetFileExInfoStandard, &data) != 0;
    bool pushed = false;
    // move_checked_path calls this with the judged path. It starts the record and opens the
    // quarantine folder on that path's volume. It then appends the item as moving and saves before
    // returning where to move it.
    const auto destination = [&](const force::RemovalOutcome& judged) -> std::optional<std::wstring> {
        const auto root = volume_root_of(platform::to_wide(judged.judged_path));
        if (!root || !start_record()) {
            return std::nullopt;
        }
        auto quarantine = open_quarantine_folder(*root);
        if (!quarantine) {
            return std::nullopt;
        }
        const std::wstring folder = record_folder(*quarantine, record_.id);
        // The folder may already exist from an earlier item on the same volume; the result is not
        // checked.
        CreateDirectoryW(folder.c_str(), nullptr);
        Item item;
        item.kind = ItemKind::file_system;
        item.id = std::move(id);
        item.path = std::string(path);
        // The stored name is the item's index in the record: the third item becomes 2 inside the
        // record folder on that volume.
        item.stored = platform::from_wide(join(folder, std::to_wstring(record_.items.size())));
        item.directory = judged.directory;
        if (have_data) {
            item.attributes = data.dwFileAttributes;
            item.creation_time = filetime_value(data.ftCreationTime);
            item.access_time = filetime_value(data.ftLastAccessTime);
            item.write_time = filetime_value(data.ftLastWriteTime);
        }
        item.sizeKb = sizeKb;
        item.count = count;
        item.state = ItemState::moving;
        const std::wstring stored = platform::to_wide(item.stored);
        record_.items.push_back(std::move(item));
        pushed = true;
        // Written before the move: a restart finds where the item may be.
        save();
        return stored;
    };
    const force::RemovalOutcome moved = force::move_checked_path(path, destination);
    ItemOutcome outcome;
    switch (moved.status) {
    case force::RemovalStatus::removed:
        record_.items.back().state = ItemState::moved;
        save();
        outcome.status = ItemOutcome::Status::moved;
        return outcome;
    case force::RemovalStatus::missing:
        outcome.status = ItemOutcome::Status::missing;
        return outcome;
    case force::RemovalStatus::refused:
        outcome.status = ItemOutcome::Status::refused;
        outcome.error = moved.error;
        return outcome;
    case force::RemovalStatus::failed:
        break;
    }
    // A failed move removes the item the callback pushed, so the record names nothing that never
    // left.
    if (pushed) {
        drop_last_item();
    }
    // A move that cannot reach this volume's quarantine is reported as no_place with
    // no_place_text, not as a failure.
    if (moved.code == ERROR_NOT_SAME_DEVICE) {
        outcome.status = ItemOutcome::Status::no_place;
        outcome.error = no_place_text;
    } else {
        outcome.status = ItemOutcome::Status::failed;
        outcome.error = moved.error;
        outcome.code = moved.code;
    }
    return outcome;
}

ItemOutcome Intake::move_key(HKEY parent, std::wstring_view leaf, std::string hive, std::string key,
                             std::string display, std::string id) {
    ItemOutcome outcome;
    const auto fail = [&](std::uint32_t code) {
        outcome.status = ItemOutcome::Status::failed;
        outcome.code = code;
        outcome.error = platform::system_error_text(code);
        return outcome;
    };
    // The tree is read before anything is written: one that cannot be read whole is never taken.
    platform::Result<KeySnapshot> snapshot =
        leaf.empty() ? capture_content(parent) : capture_key(parent, leaf);
    if (!snapshot) {
        return fail(snapshot.error());
    }
    // Without a record folder there is nowhere to store the snapshot, so this is reported as
    // no_place.
    if (!start_record()) {
        outcome.status = ItemOutcome::Status::no_place;
        outcome.error = no_place_text;
        return outcome;
    }
    Item item;
    item.kind = ItemKind::registry;
    item.id = std::move(id);
    item.path = std::move(display);
    item.hive = std::move(hive);
    item.key = std::move(key);
    // The snapshot file sits in the record folder under home, named by the item index plus
    // .key.json.
    item.stored = platform::from_wide(
        join(record_folder(home_, record_.id), std::to_wstring(record_.items.size()) + L".key.json"));
    item.count = snapshot_entry_count(*snapshot);
    item.state = ItemState::moving;
    const std::wstring stored = platform::to_wide(item.stored);
    // The item is saved as moving before the snapshot is written. If the file never appears,
    // read_snapshot fails and roll_back treats the item as never deleted.
    record_.items.push_back(item);
    save();
    if (const auto written = platform::write_file_atomically(stored, core::dump_compact(to_json(*snapshot)));
        !written) {
        drop_last_item();
        return fail(written.error());
    }
    step();
    const platform::Result<void> deleted = leaf.empty()
                                               ? platform::empty_key_without_links(parent)
                                               : platform::delete_key_tree_without_links(parent, leaf);
    step();
    if (!deleted) {
        // What went before the failure comes back: the item stays whole at its place.
        write_back(record_.items.back(), *snapshot, true);
        DeleteFileW(stored.c_str());
        drop_last_item();
        return fail(deleted.error());
    }
    record_.items.back().state = ItemState::moved;
    save();
    outcome.status = ItemOutcome::Status::moved;
    return outcome;
}

void Intake::finish() {
    // Set first, so the destructor never runs finish a second time.
    finished_ = true;
    if (!started_) {
        return;
    }
    // A started record that holds no items has its folder removed; one with items is saved as
    // kept.
    if (record_.items.empty()) {
        remove_record(home_, record_);
        // No record holds anything of this operation: none is named in its answer.
        record_.id.clear();
        step();
        return;
    }
    record_.state = RecordState::kept;
    save();
}

std::vector<Record> list_records() {
    const std::lock_guard guard(quarantine_lock);
    const std::wstring home = home_folder_path();
    // An empty home path means no home, and the list is empty.
    return home.empty() ? std::vector<Record>{} : read_all(home);
}

std::optional<std::vector<ItemReport>> restore_record(std::string_view id, const RegistryPlaceCheck& check,
                                                      StepSeam seam) {
    const std::lock_guard guard(quarantine_lock);
    const std::wstring home = home_folder_path();
    // Only a kept record is restored. A bad id, a missing or unreadable record, or one in any
    // other state answers nullopt.
    if (home.empty() || !is_record_id(id)) {
        return std::nullopt;
    }
    auto record = read_record(home, id);
    if (!record || record->state != RecordState::kept) {
        return std::nullopt;
    }
    return run_restore(home, *record, check, seam);
}

std::optional<std::vector<ItemReport>> purge_record(std::string_view id, StepSeam seam) {
    const std::lock_guard guard(quarantine_lock);
    const std::wstring home = home_folder_path();
    if (home.empty() || !is_record_id(id)) {
        return std::nullopt;
    }
    auto record = read_record(home, id);
    // Only a kept record is purged; anything else answers nullopt.
    if (!record || record->state != RecordState::kept) {
        return std::nullopt;
    }
    return run_purge(home, *record, seam);
}

std::size_t expire_records(std::int64_t now, std::uint32_t days) {
    const std::lock_guard guard(quarantine_lock);
    const std::wstring home = home_folder_path();
    std::size_t purged = 0;
    if (home.empty()) {
        return purged;
    }
    for (Record& record : read_all(home)) {
        // Purges each kept record that is_expired judges too old at now. The count includes
        // records whose purge left items behind.
        if (record.state == RecordState::kept && is_expired(record, now, days)) {
            run_purge(home, record, {});
            ++purged;
        }
    }
    return purged;
}

void recover(const RegistryPlaceCheck& check) {
    const std::lock_guard guard(quarantine_lock);
    const std::wstring home = home_folder_path();
    if (home.empty()) {
        return;
    }
    for (const std::string& id : record_ids(home)) {
        auto record = read_record(home, id);
        if (!record) {
            // Made, but killed before its first item was written: it holds nothing of the user's.
            if (!platform::read_whole_file(join(record_folder(home, id), record_file_name))) {
                remove_ours(record_folder(home, id));
            }
            continue;
        }
        // Moving records are rolled back, restoring and purging ones are carried on, and kept ones
        // are left alone.
        switch (record->state) {
        case RecordState::moving:
            roll_back(home, *record);
            break;
        case RecordState::restoring:
            run_restore(home, *record, check, {});
            break;
        case RecordState::purging:
            run_purge(home, *record, {});
            break;
        case RecordState::kept:
            break;
        }
    }
}

} // namespace pimbel::quarantine
