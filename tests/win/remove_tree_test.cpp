// Removing folder trees: everything below goes, read-only entries included; links are never
// followed, so what they point at survives whatever happens to the link.
#include <gtest/gtest.h>

#include "platform/remove_tree.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

using platform::remove_tree;

// Both folders sit at the top of drive C: and every SetUp rebuilds them. outside is where the
// tests' links point, and its contents must survive every removal of tree.
const std::wstring tree = L"C:\\pimbel-remove";
const std::wstring outside = L"C:\\pimbel-remove-target";

// Converts the wide test path with from_wide, since remove_tree takes a narrow string. The result
// is either ok or carries a SystemError with a code and a text.
platform::Result<void, platform::SystemError> remove(const std::wstring& path) {
    return remove_tree(platform::from_wide(path));
}

// Checks all three things SetUp put under outside, contents included, so a removal that followed
// any link into it shows up here.
void expect_outside_intact() {
    EXPECT_EQ(read_file(outside + L"\\keep.txt"), "precious");
    EXPECT_EQ(read_file(outside + L"\\sub\\deep.txt"), "also precious");
    EXPECT_TRUE(exists(outside + L"\\empty"));
}

class RemoveTreeTest : public ::testing::Test {
protected:
    // TearDown runs first so that folders left by an interrupted earlier run do not change what a
    // test sees.
    void SetUp() override {
        require_wine();
        TearDown();
        make_dirs(tree);
        make_dirs(outside + L"\\sub");
        make_dirs(outside + L"\\empty");
        write_file(outside + L"\\keep.txt", "precious");
        write_file(outside + L"\\sub\\deep.txt", "also precious");
    }
    // Cleans up with the support helper remove_test_tree, not with remove_tree, so the cleanup
    // does not depend on the code under test.
    void TearDown() override {
        remove_test_tree(tree);
        remove_test_tree(outside);
    }
};

TEST_F(RemoveTreeTest, RemovesFilesFoldersAndReadOnlyEntries) {
    make_dirs(tree + L"\\sub\\deeper\\deepest");
    make_dirs(tree + L"\\empty");
    write_file(tree + L"\\a.txt", "a");
    write_file(tree + L"\\read-only.txt", "r");
    write_file(tree + L"\\sub\\b.txt", "b");
    write_file(tree + L"\\sub\\deeper\\deepest\\read-only too.txt", "c");
    write_file(tree + L"\\sub\\名字 with spaces.txt", "d");
    // SetFileAttributesW returns nonzero on success. A plain DeleteFileW refuses a read-only file,
    // which is why these entries are made read-only.
    ASSERT_TRUE(SetFileAttributesW((tree + L"\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW((tree + L"\\sub\\deeper\\deepest\\read-only too.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    // The trailing backslash must still name the folder itself, because the expectation below is
    // that tree is gone, not just emptied.
    const auto removed = remove(tree + L"\\");
    // gtest evaluates the streamed message only when the expectation fails, so error() is read
    // only on a failed result.
    EXPECT_TRUE(removed.ok()) << removed.error().text;
    EXPECT_FALSE(exists(tree));
}

TEST_F(RemoveTreeTest, NeverEntersOrDeletesWhatLinksPointAt) {
    write_file(tree + L"\\mine.txt", "mine");
    make_dirs(tree + L"\\sub");
    write_file(tree + L"\\sub\\mine too.txt", "mine");
    make_symlink(tree + L"\\sub\\folder link", outside);
    make_symlink(tree + L"\\empty link", outside + L"\\empty");
    make_symlink(tree + L"\\file link.txt", outside + L"\\keep.txt");

    // Whatever the outcome, the two plain files must be gone and everything under outside must
    // remain.
    const auto removed = remove(tree);
    expect_outside_intact();
    EXPECT_FALSE(exists(tree + L"\\mine.txt"));
    EXPECT_FALSE(exists(tree + L"\\sub\\mine too.txt"));
    if (!removed.ok()) {
        // Where opening a link always reaches its target (as under Wine) a link cannot be removed by
        // itself: it stays, and the removal says why.
        EXPECT_EQ(removed.error().code, static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED));
        EXPECT_EQ(removed.error().text, platform::system_error_text(ERROR_NOT_SUPPORTED));
        // The folder link is left behind while the file beside it in sub went, so the removal
        // carries on past an entry it cannot remove.
        EXPECT_TRUE(exists(tree + L"\\sub\\folder link"));
    } else {
        // Success means the three links went as links, and the whole tree went with them.
        EXPECT_FALSE(exists(tree));
    }
}

// Here the path handed to remove_tree is itself a link to outside, not a folder that contains one.
TEST_F(RemoveTreeTest, ALinkGivenAsTheFolderIsNeverFollowed) {
    const std::wstring link = tree + L"\\link";
    make_symlink(link, outside);
    const auto removed = remove(link);
    expect_outside_intact();
    if (!removed.ok()) {
        EXPECT_EQ(removed.error().code, static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED));
    } else {
        EXPECT_FALSE(exists(link));
    }
}

TEST_F(RemoveTreeTest, ReportsTheFirstFailureAndRemovesWhatItCan) {
    make_dirs(tree + L"\\busy");
    write_file(tree + L"\\busy\\held.txt", "held");
    write_file(tree + L"\\free.txt", "free");
    {
        // Held open without sharing deletion, as a running program holds its files.
        const platform::unique_file held(CreateFileW((tree + L"\\busy\\held.txt").c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        // unique_file tests true only once CreateFileW has returned a usable handle.
        ASSERT_TRUE(held);
        const auto removed = remove(tree);
        ASSERT_FALSE(removed.ok());
        EXPECT_EQ(removed.error().code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(removed.error().text, platform::system_error_text(ERROR_SHARING_VIOLATION));
        // 32 is the numeric value of ERROR_SHARING_VIOLATION, and the text ends with it in this
        // form.
        EXPECT_TRUE(removed.error().text.ends_with("(os error 32)"));
        // free.txt is gone although the call failed: the removal goes on past the held file and
        // reports only the first error.
        EXPECT_FALSE(exists(tree + L"\\free.txt"));
        EXPECT_EQ(read_file(tree + L"\\busy\\held.txt"), "held");
    }
    // Once the file is released a second round finishes the job.
    EXPECT_TRUE(remove(tree).ok());
    EXPECT_FALSE(exists(tree));
}

TEST_F(RemoveTreeTest, RefusesMissingPathsAndFiles) {
    write_file(tree + L"\\file.txt", "file");
    struct Case {
        std::wstring path;
        DWORD code;
    };
    // A missing path, a path naming a file rather than a folder, and an empty path each fail with
    // their own code.
    for (const Case& c : {Case{tree + L"\\missing", ERROR_FILE_NOT_FOUND},
                          Case{tree + L"\\file.txt", ERROR_DIRECTORY}, Case{L"", ERROR_INVALID_NAME}}) {
        const auto removed = remove(c.path);
        ASSERT_FALSE(removed.ok()) << platform::from_wide(c.path);
        EXPECT_EQ(removed.error().code, c.code) << platform::from_wide(c.path);
    }
    // The refused file is left untouched.
    EXPECT_EQ(read_file(tree + L"\\file.txt"), "file");
    // The path is 18 bytes: the 16 that spell tree, a NUL, then x. A call that stopped at the NUL
    // would act on tree, so it must be refused and tree must still exist afterwards.
    const auto nul = remove_tree(std::string("C:\\pimbel-remove\0x", 18));
    ASSERT_FALSE(nul.ok());
    EXPECT_EQ(nul.error().code, static_cast<std::uint32_t>(ERROR_INVALID_NAME));
    EXPECT_TRUE(exists(tree));
}

} // namespace
} // namespace pimbel::testing
