// The version the build writes into PimbelClean.exe's version resource and manifest is the one the
// commands answer: all three come from the project version.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/app_identity.h"
#include "platform/unique_handle.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

// Returns the raw bytes of one resource, viewing memory inside the loaded module, so it is valid
// only while that module stays loaded. A failed find, load or lock gives an empty view.
std::string_view resource(HMODULE module, LPCWSTR type, int id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = found == nullptr ? nullptr : LoadResource(module, found);
    const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
    return data == nullptr ? std::string_view()
                           : std::string_view(static_cast<const char*>(data), SizeofResource(module, found));
}

// Little-endian UTF-16 for ASCII only: each byte is followed by a zero byte, so "1.2.3" becomes 10
// bytes.
std::string utf16_bytes(std::string_view ascii) {
    std::string bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(ProductResources, CarryTheVersionTheCommandsAnswer) {
    // Loaded as a data file, so none of the product's code runs and only its resources can be
    // read.
    const platform::unique_hmodule product(
        LoadLibraryExW((exe_folder() + L"\\PimbelClean.exe").c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(product);
    const std::string version(core::app_version);
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << version;

    const std::string_view manifest = resource(product.get(), RT_MANIFEST, 1);
    EXPECT_NE(manifest.find("version=\"" + version + ".0\""), std::string_view::npos) << manifest;

    const std::string_view info = resource(product.get(), RT_VERSION, VS_VERSION_INFO);
    // The fixed part: its signature, then the structure version, then the file version.
    const std::size_t fixed = info.find(std::string_view("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(fixed, std::string_view::npos);
    ASSERT_GE(info.size(), fixed + sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO numbers{};
    info.copy(reinterpret_cast<char*>(&numbers), sizeof numbers, fixed);
    // MAKELONG takes the low word first, so for 1.2.3 MS must be 0x00010002 and LS 0x00030000.
    EXPECT_EQ(numbers.dwFileVersionMS, static_cast<DWORD>(MAKELONG(minor, major)));
    EXPECT_EQ(numbers.dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, patch)));
    EXPECT_EQ(numbers.dwProductVersionMS, numbers.dwFileVersionMS);
    EXPECT_EQ(numbers.dwProductVersionLS, numbers.dwFileVersionLS);
    // The texts FileVersion and ProductVersion, in UTF-16.
    const std::string text = utf16_bytes(version) + std::string(2, '\0');
    const std::size_t first = info.find(text);
    ASSERT_NE(first, std::string_view::npos);
    // The second search starts past the first match, so the text must appear twice, once for each
    // version string.
    EXPECT_NE(info.find(text, first + text.size()), std::string_view::npos);
}

} // namespace
} // namespace pimbel::testing
