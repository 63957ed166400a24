// Small folder trees for tests that delete files, and Unix symbolic links (what Windows code under
// Wine sees as folder links). Every function aborts the test program when it cannot do its job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pimbel::testing {

// Creates the folder and every missing folder above it.
void make_dirs(const std::wstring& path);

void write_file(const std::wstring& path, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A file of the source tree, as Wine shows it on its Z: drive.
std::filesystem::path source_path(std::string_view relative);

// True when the name exists (for a link: the link itself, whatever its target).
bool exists(const std::wstring& path);

// The Unix path Wine maps a Windows path to.
std::string unix_path(const std::wstring& windows_path);

// Creates `link` as a Unix symbolic link to `target` (both Windows paths) with the system's ln.
void make_symlink(const std::wstring& link, const std::wstring& target);

// Creates `count` files of `size` bytes each (sparse, so cheap) in the existing folder, named 1 to
// count, from the Unix side: a big fixture in a second or two instead of minutes of Win32 calls.
void make_many_files(const std::wstring& folder, int count, std::uint64_t size);

// Makes `letter` a drive whose root is the existing folder (a path on C:), as Wine maps drives: a
// link in the prefix's dosdevices folder. unmap_drive takes it away; no error when it is missing.
void map_drive(wchar_t letter, const std::wstring& folder);
void unmap_drive(wchar_t letter);

// Removes a test tree from the Unix side (rm -rf, which never follows links); no error when missing.
void remove_test_tree(const std::wstring& path);

} // namespace pimbel::testing
