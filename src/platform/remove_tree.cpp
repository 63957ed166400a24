#include "platform/remove_tree.h"

#include <windows.h>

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

// Opens the entry itself, never a link's target (where the system honours the flag). The handle does
// not share deletion, so while it is open nobody can rename or replace the entry: what was checked on
// the handle is what gets deleted, and folders held open along the walk cannot be swapped for links.
unique_file open_entry(const std::wstring& path) {
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    unique_file file(
        CreateFileW(path.c_str(),
                    DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_LIST_DIRECTORY | SYNCHRONIZE,
                    share, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
        // Enough to delete the entry; a folder opened so cannot be listed and goes only when empty.
        file.reset(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, share, nullptr,
                               OPEN_EXISTING, flags, nullptr));
    }
    return file;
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

// Marks an open entry for deletion; it goes when its handle closes. A read-only entry loses that
// attribute for a second attempt and gets it back when the deletion still fails.
DWORD delete_open_entry(HANDLE handle, DWORD attributes) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
        return ERROR_SUCCESS;
    }
    const DWORD error = last_error_code();
    const DWORD kept = attributes & settable_attributes;
    if (error != ERROR_ACCESS_DENIED || (kept & FILE_ATTRIBUTE_READONLY) == 0 ||
        !set_attributes(handle, kept & ~FILE_ATTRIBUTE_READONLY)) {
        return error;
    }
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
        return ERROR_SUCCESS;
    }
    const DWORD retry_error = last_error_code();
    set_attributes(handle, kept);
    return retry_error;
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
                note(delete_open_entry(top.handle.get(), top.attributes));
                stack_.pop_back();
                continue;
            }
            const DirEntry entry = top.entries[top.next++];
            visit(join(top.path, entry.name), entry);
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

    void visit(const std::wstring& path, const DirEntry& entry) {
        unique_file file = open_entry(path);
        if (!file) {
            const DWORD error = last_error_code();
            // Gone since the listing: nothing left to remove.
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                note(error);
            }
            return;
        }
        const auto attributes = handle_attributes(file.get());
        const auto final_path = handle_final_path(file.get());
        if (!attributes || !final_path) {
            note(last_error_code());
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

DWORD remove_tree_code(std::string_view folder) {
    if (folder.empty() || folder.find('\0') != std::string_view::npos) {
        return ERROR_INVALID_NAME;
    }
    const std::wstring path = to_wide(folder);
    // The name's own attributes: for a link they say so even where opening it reaches the target.
    const DWORD named_attributes = GetFileAttributesW(path.c_str());
    if (named_attributes == INVALID_FILE_ATTRIBUTES) {
        return last_error_code();
    }
    unique_file file = open_entry(path);
    if (!file) {
        return last_error_code();
    }
    const auto attributes = handle_attributes(file.get());
    if (!attributes) {
        return last_error_code();
    }
    if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return delete_open_entry(file.get(), *attributes);
    }
    if (named_attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return ERROR_NOT_SUPPORTED;
    }
    if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return ERROR_DIRECTORY;
    }
    auto final_path = handle_final_path(file.get());
    if (!final_path) {
        return final_path.error();
    }
    return TreeRemover().run(std::move(file), *attributes, std::move(*final_path));
}

} // namespace

Result<void, SystemError> remove_tree(std::string_view folder) {
    const DWORD code = remove_tree_code(folder);
    if (code == ERROR_SUCCESS) {
        return {};
    }
    return Failure{system_error(code)};
}

} // namespace pimbel::platform
