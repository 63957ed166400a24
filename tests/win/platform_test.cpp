// The Win32 toolbox against Wine: error texts, registry readers, environment lookup, buffer sizing,
// ANSI text.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ansi_text.h"
#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/sized_buffer.h"
#include "platform/system_error.h"
#include "support/sandbox.h"

namespace pimbel::platform {
namespace {

TEST(SystemError, SystemMessageThenCode) {
    const std::string text = system_error_text(ERROR_FILE_NOT_FOUND);
    const std::string suffix = " (os error 2)";
    ASSERT_GT(text.size(), suffix.size());
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
    // Trailing line breaks of the system message are gone.
    const char before = text[text.size() - suffix.size() - 1];
    EXPECT_NE(before, '\n');
    EXPECT_NE(before, ' ');
    EXPECT_NE(text.front(), ' ');
}

TEST(SystemError, FallbackWhenTheSystemHasNoMessage) {
    const std::string text = system_error_text(0x3FFF1234);
    EXPECT_EQ(text.rfind("OS Error 1073680948 (FormatMessageW() returned error ", 0), 0u) << text;
    EXPECT_EQ(text.back(), ')');
}

TEST(Registry, ReadsValuesLargerThanTheFirstBuffer) {
    testing::require_wine();
    const std::wstring path = L"Software\\PimbelCleanTests\\Platform";
    testing::delete_key_tree(HKEY_CURRENT_USER, path);
    const std::wstring long_text(5000, L'x');
    testing::set_string(HKEY_CURRENT_USER, path, L"Long", long_text + L"%PIMBEL_CASE%");
    testing::set_dword(HKEY_CURRENT_USER, path, L"Number", 42);
    SetEnvironmentVariableW(L"Pimbel_Case", L"!");

    const unique_hkey key = open_key(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(key);
    EXPECT_EQ(read_string_value(key.get(), L"Long"), std::string(5000, 'x') + "!");
    EXPECT_EQ(read_dword_value(key.get(), L"Number"), 42u);
    EXPECT_FALSE(read_string_value(key.get(), L"Number"));
    EXPECT_FALSE(read_string_value(key.get(), L"Missing"));
    EXPECT_EQ(read_dword_value(key.get(), L"Long"), 0u);
    testing::delete_key_tree(HKEY_CURRENT_USER, path);
}

TEST(Registry, ANameHoldingANulNeverOpensItsSibling) {
    testing::require_wine();
    const std::wstring path = L"Software\\PimbelCleanTests\\Nul";
    testing::delete_key_tree(HKEY_CURRENT_USER, path);
    testing::set_string(HKEY_CURRENT_USER, path + L"\\App", L"Which", L"sibling");
    const std::wstring with_nul(L"App\0x", 5);
    testing::create_key_with_raw_name(HKEY_CURRENT_USER, path, with_nul);

    const unique_hkey parent = open_key(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(parent);
    EXPECT_EQ(enum_subkey_names(parent.get()), (std::vector<std::wstring>{L"App", with_nul}));
    EXPECT_FALSE(open_key(parent.get(), with_nul));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_TRUE(open_key(parent.get(), L"App"));
    testing::delete_key_with_raw_name(HKEY_CURRENT_USER, path, with_nul);
    testing::delete_key_tree(HKEY_CURRENT_USER, path);
}

TEST(Environment, UnsetAndEmptyVariables) {
    SetEnvironmentVariableW(L"PIMBEL_EMPTY", L"");
    SetEnvironmentVariableW(L"PIMBEL_UNSET", nullptr);
    EXPECT_FALSE(get_environment_variable("PIMBEL_UNSET"));
    EXPECT_EQ(get_environment_variable("PIMBEL_EMPTY"), "");
    const std::wstring bad = {L'a', static_cast<wchar_t>(0xDC00)};
    SetEnvironmentVariableW(L"PIMBEL_BAD", bad.c_str());
    EXPECT_FALSE(get_environment_variable("PIMBEL_BAD")); // not valid Unicode
    SetEnvironmentVariableW(L"PIMBEL_LONG", std::wstring(1000, L'y').c_str());
    EXPECT_EQ(get_environment_variable("pimbel_long"), std::string(1000, 'y'));
}

TEST(AnsiText, ReadsWhatTheSystemCodePageWrites) {
    // Text every usual ANSI code page holds (Western, Chinese, UTF-8), written by the system itself.
    const std::wstring text = L"C:\\Caf\u00E9.exe";
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    ASSERT_GT(size, 0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();
    ASSERT_NE(bytes, "C:\\Cafe.exe");
    EXPECT_EQ(ansi_to_utf8(bytes), "C:\\Caf\u00E9.exe") << "code page " << GetACP();
    EXPECT_EQ(ansi_to_utf8("C:\\plain.exe"), "C:\\plain.exe");
    EXPECT_EQ(ansi_to_utf8(""), "");
    // A lead byte of a double-byte code page with nothing after it, or a stray UTF-8 continuation:
    // invalid in every multi-byte code page, and never a NUL or a question mark in the answer.
    const auto cut = ansi_to_utf8("\x81");
    EXPECT_TRUE(!cut || cut->find_first_of(std::string("?\0", 2)) == std::string::npos);
}

TEST(SizedBuffer, GrowsPastStaleHintsAndStopsAtItsLimit) {
    // The value needs 300 elements, but the call under-reports what it wants, as a value that grew
    // between two calls does.
    std::vector<std::size_t> sizes_seen;
    const auto grown = read_sized<std::wstring>(100, [&](std::wstring& buffer) {
        sizes_seen.push_back(buffer.size());
        if (buffer.size() < 300) {
            return SizedCall::too_small(buffer.size() / 2);
        }
        buffer.replace(0, 3, L"abc");
        return SizedCall::filled(3);
    });
    ASSERT_TRUE(grown.ok());
    EXPECT_EQ(*grown, L"abc");
    EXPECT_EQ(sizes_seen, (std::vector<std::size_t>{100, 200, 400}));

    const auto failed = read_sized<std::wstring>(8, [](std::wstring&) { return SizedCall::failed(5); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), 5u);

    std::wstring kept;
    const auto never = fill_sized(
        kept, 10, [](std::wstring& b) { return SizedCall::too_small(b.size() + 1); }, 64);
    ASSERT_FALSE(never.ok());
    EXPECT_EQ(never.error(), static_cast<std::uint32_t>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(kept.size(), 64u);

    // A buffer that is already large enough is used as it is and keeps its size for the next call.
    const auto reused = fill_sized(kept, 10, [](std::wstring&) { return SizedCall::filled(2); });
    ASSERT_TRUE(reused.ok());
    EXPECT_EQ(*reused, 2u);
    EXPECT_EQ(kept.size(), 64u);
}

TEST(SizedBuffer, LengthAnswers) {
    const struct {
        DWORD length;
        SizedCall::Kind kind;
        std::size_t size;
    } cases[] = {
        {0, SizedCall::Kind::failed, 0},      // 0 fails with the thread's error
        {9, SizedCall::Kind::filled, 9},      // below the capacity of 10: written
        {10, SizedCall::Kind::too_small, 10}, // a cut text fills the buffer
        {25, SizedCall::Kind::too_small, 25}, // the size wanted
    };
    for (const auto& c : cases) {
        const SizedCall answer = length_answer(c.length, 10);
        EXPECT_EQ(answer.kind, c.kind) << c.length;
        EXPECT_EQ(answer.size, c.size) << c.length;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    const SizedCall failed = length_answer(0, 10);
    EXPECT_EQ(failed.error, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
}

} // namespace
} // namespace pimbel::platform
