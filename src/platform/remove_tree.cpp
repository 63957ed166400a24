#include "platform/remove_tree.h"

#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/final_path.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::platform {

namespace {

// Attributes that SetFileInformationByHandle accepts back; the others describe the entry's kind.
constexpr DWORD settable_attributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

constexpr DWORD entry_share = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD full_access =
    DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_LIST_DIRECTORY | SYNCHRONIZE;
// Enough to delete the entry; a folder opened so cannot be listed and goes only when empty.
constexpr DWORD delete_access = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Opens the entry itself, never a link's target (where the system honours the flag). The handle does
// not share deletion, so while it is open nobody can rename or replace the entry: what was checked on
// the handle is what gets deleted, and folders held open along the walk cannot be swapped for links.
unique_file open_entry(const std::wstring& path) {
    constexpr DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    unique_file file(
        CreateFileW(path.c_str(), full_access, entry_share, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
        file.reset(
            CreateFileW(path.c_str(), delete_access, entry_share, nullptr, OPEN_EXISTING, flags, nullptr));
    }
    return file;
}

// Opens `name` inside the folder held by `parent`, never through the folder's path: whatever happens
// to the names above the folder, the entry opened is the one inside that very folder.
unique_file open_child(HANDLE parent, const std::wstring& name, DWORD& error) {
    const auto open = [&](DWORD access) {
        std::wstring units = name;
        const auto bytes = static_cast<USHORT>(units.size() * sizeof(wchar_t));
        UNICODE_STRING object_name{bytes, bytes, units.data()};
        OBJECT_ATTRIBUTES attributes{};
        attributes.Length = sizeof attributes;
        attributes.RootDirectory = parent;
        attributes.ObjectName = &object_name;
        attributes.Attributes = OBJ_CASE_INSENSITIVE;
        IO_STATUS_BLOCK io{};
        HANDLE handle = nullptr;
        const NTSTATUS status = NtCreateFile(
            &handle, access, &attributes, &io, nullptr, 0, entry_share, FILE_OPEN,
            FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
        error = status < 0 ? RtlNtStatusToDosError(status) : ERROR_SUCCESS;
        return unique_file(status < 0 ? INVALID_HANDLE_VALUE : handle);
    };
    // A file name longer than a counted string can hold names nothing on disk.
    if (name.size() > 32767) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return unique_file();
    }
    unique_file file = open(full_access);
    if (!file && error == ERROR_ACCESS_DENIED) {
        file = open(delete_access);
    }
    return file;
}

struct FileIdentity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// True when the folder's recorded final path still leads to the very folder held open. A system
// that carries out a deletion by the name it recorded (as Wine does) would otherwise remove
// whatever a link swapped in above the folder now leads to.
bool still_named(HANDLE folder, const std::wstring& final_path) {
    const unique_file by_name(CreateFileW(
        final_path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!by_name) {
        return false;
    }
    const auto held = identity_of(folder);
    const auto named = identity_of(by_name.get());
    return held && named && *held == *named;
}

std::optional<DWORD> handle_attributes(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
        return std::nullopt;
    }
    return info.FileAttributes;
}

bool set_attributes(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO basic{}; // zero times are left unchanged
    // Zero would mean "leave the attributes unchanged".
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
}

// An application-defined code (bit 29 set, which no system code has): a read-only file with more
// than one name, which cannot lose only this name without losing its attribute.
constexpr DWORD read_only_linked_file = 0x20000000 | ERROR_ACCESS_DENIED;

// FileDispositionInfoEx, by its published value: MinGW's headers hide the name behind a version
// test that no _WIN32_WINNT value meets.
constexpr auto disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

std::optional<DWORD> link_count(HANDLE handle) {
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info)) {
        return std::nullopt;
    }
    return info.NumberOfLinks;
}

// Marks an open entry for deletion; it goes when its handle closes. A read-only entry loses that
// attribute for a second attempt and gets it back when the deletion still fails. Attributes belong
// to the file, not to the name: a file with other names (hard links) is never changed, only this
// name is removed where the system can ignore the attribute, and otherwise it stays.
DWORD delete_open_entry(HANDLE handle, DWORD attributes) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
        return ERROR_SUCCESS;
    }
    const DWORD error = last_error_code();
    const DWORD kept = attributes & settable_attributes;
    if (error != ERROR_ACCESS_DENIED || (kept & FILE_ATTRIBUTE_READONLY) == 0) {
        return error;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && link_count(handle).value_or(2) > 1) {
        FILE_DISPOSITION_INFO_EX name_only{FILE_DISPOSITION_FLAG_DELETE |
                                           FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
        if (SetFileInformationByHandle(handle, disposition_info_ex, &name_only, sizeof name_only)) {
            return ERROR_SUCCESS;
        }
        return read_only_linked_file;
    }
    if (!set_attributes(handle, kept & ~FILE_ATTRIBUTE_READONLY)) {
        return error;
    }
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
        return ERROR_SUCCESS;
    }
    const DWORD retry_error = last_error_code();
    set_attributes(handle, kept);
    return retry_error;
}

// Renames an open entry by its handle, so the object renamed is the one that was checked. The
// record's name field is a flexible array: the buffer holds the structure and the whole name.
DWORD rename_open_entry(HANDLE handle, const std::wstring& destination) {
    const std::size_t name_bytes = destination.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + name_bytes) / sizeof(std::uint64_t) + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::copy(destination.begin(), destination.end(), info->FileName);
    if (!SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size() * 8))) {
        return last_error_code();
    }
    return ERROR_SUCCESS;
}

SystemError removal_error(DWORD code) {
    if (code == read_only_linked_file) {
        return {ERROR_ACCESS_DENIED,
                "只读文件还有其他硬链接名称，清除只读属性会让这些名称也变为可写，已保留该文件"};
    }
    return system_error(code);
}

struct DirEntry {
    std::wstring name;
    DWORD attributes; // as the listing reports them, which may differ from the handle's for links
};

// Lists a folder through its handle, so the listing is of the very folder that was checked.
DWORD list_entries(HANDLE folder, std::vector<DirEntry>& entries) {
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t)); // 8-byte aligned records
    const auto size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    FILE_INFO_BY_HANDLE_CLASS info_class = FileIdBothDirectoryRestartInfo;
    while (true) {
        if (!GetFileInformationByHandleEx(folder, info_class, buffer.data(), size)) {
            const DWORD error = last_error_code();
            return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
        }
        info_class = FileIdBothDirectoryInfo;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (std::size_t offset = 0;;) {
            const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
            std::wstring name(record->FileName, record->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                entries.push_back({std::move(name), record->FileAttributes});
            }
            if (record->NextEntryOffset == 0) {
                break;
            }
            offset += record->NextEntryOffset;
        }
    }
}

std::wstring join(const std::wstring& folder, const std::wstring& name) {
    return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

struct Frame {
    unique_file handle;
    DWORD attributes = 0;
    std::wstring path; // final path of the folder
    std::vector<DirEntry> entries;
    std::size_t next = 0;
};

class TreeRemover {
public:
    // Takes a folder that was opened as itself and is no link.
    DWORD run(unique_file folder, DWORD attributes, std::wstring final_path) {
        push(std::move(folder), attributes, std::move(final_path));
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.next == top.entries.size()) {
                // Every child handle is closed by now, so the folder is empty unless something failed.
                note(still_named(top.handle.get(), top.path)
                         ? delete_open_entry(top.handle.get(), top.attributes)
                         : ERROR_NOT_SUPPORTED);
                stack_.pop_back();
                continue;
            }
            const DirEntry entry = top.entries[top.next++];
            visit(top.handle.get(), join(top.path, entry.name), entry);
        }
        return first_error_;
    }

private:
    void note(DWORD error) {
        if (first_error_ == ERROR_SUCCESS) {
            first_error_ = error;
        }
    }

    void push(unique_file folder, DWORD attributes, std::wstring path) {
        Frame frame{std::move(folder), attributes, std::move(path), {}, 0};
        note(list_entries(frame.handle.get(), frame.entries));
        stack_.push_back(std::move(frame));
    }

    void visit(HANDLE parent, const std::wstring& path, const DirEntry& entry) {
        DWORD open_error = ERROR_SUCCESS;
        unique_file file = open_child(parent, entry.name, open_error);
        if (!file) {
            // Gone since the listing: nothing left to remove.
            if (open_error != ERROR_FILE_NOT_FOUND && open_error != ERROR_PATH_NOT_FOUND) {
                note(open_error);
            }
            return;
        }
        const auto attributes = handle_attributes(file.get());
        if (!attributes) {
            note(last_error_code());
            return;
        }
        const auto final_path = handle_final_path(file.get());
        if (!final_path) {
            note(final_path.error());
            return;
        }
        // A handle that resolved to another place is a link's target (or the entry was swapped):
        // it must not be deleted or entered.
        const bool same_place = *final_path == path;
        const bool handle_is_link = (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const bool listed_as_link = (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (handle_is_link && same_place) {
            note(delete_open_entry(file.get(), *attributes));
        } else if (handle_is_link || listed_as_link || !same_place) {
            note(ERROR_NOT_SUPPORTED);
        } else if (*attributes & FILE_ATTRIBUTE_DIRECTORY) {
            push(std::move(file), *attributes, *final_path);
        } else {
            note(delete_open_entry(file.get(), *attributes));
        }
    }

    std::vector<Frame> stack_;
    DWORD first_error_ = ERROR_SUCCESS;
};

} // namespace

RemovalTarget RemovalTarget::open(std::string_view path) {
    RemovalTarget target;
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        target.error_ = ERROR_INVALID_NAME;
        return target;
    }
    const std::wstring wide = to_wide(path);
    // The name's own attributes: for a link they say so even where opening it reaches the target.
    const DWORD named_attributes = GetFileAttributesW(wide.c_str());
    if (named_attributes == INVALID_FILE_ATTRIBUTES) {
        target.error_ = last_error_code();
        return target;
    }
    target.handle_ = open_entry(wide);
    if (!target.handle_) {
        target.error_ = last_error_code();
        return target;
    }
    const auto attributes = handle_attributes(target.handle_.get());
    if (!attributes) {
        target.error_ = last_error_code();
        target.handle_.reset();
        return target;
    }
    auto final_path = handle_final_path(target.handle_.get());
    if (!final_path) {
        target.error_ = final_path.error();
        target.handle_.reset();
        return target;
    }
    target.attributes_ = *attributes;
    target.handle_is_link_ = (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    target.link_ = target.handle_is_link_ || (named_attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    target.final_path_wide_ = std::move(*final_path);
    target.final_path_ = from_wide(target.final_path_wide_);
    return target;
}

bool RemovalTarget::is_directory() const {
    return (attributes_ & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Result<void, SystemError> RemovalTarget::remove() {
    DWORD code = error_;
    if (code == ERROR_SUCCESS) {
        if (link_ && !handle_is_link_) {
            // The handle reached the link's target, which must not go.
            code = ERROR_NOT_SUPPORTED;
        } else if (is_directory() && !link_) {
            code = TreeRemover().run(std::move(handle_), attributes_, final_path_wide_);
        } else if (!still_named(handle_.get(), final_path_wide_)) {
            code = ERROR_NOT_SUPPORTED;
        } else {
            code = delete_open_entry(handle_.get(), attributes_);
        }
        handle_.reset(); // a marked entry goes now
        error_ = ERROR_INVALID_HANDLE;
    }
    if (code == ERROR_SUCCESS) {
        return {};
    }
    return Failure{removal_error(code)};
}

Result<void, SystemError> RemovalTarget::move_to(const std::wstring& destination) {
    DWORD code = error_;
    if (code == ERROR_SUCCESS) {
        if (link_ && !handle_is_link_) {
            code = ERROR_NOT_SUPPORTED;
        } else if (!still_named(handle_.get(), final_path_wide_)) {
            code = ERROR_NOT_SUPPORTED;
        } else {
            code = rename_open_entry(handle_.get(), destination);
        }
        handle_.reset();
        error_ = ERROR_INVALID_HANDLE;
    }
    if (code == ERROR_SUCCESS) {
        return {};
    }
    return Failure{system_error(code)};
}

} // namespace pimbel::platform
