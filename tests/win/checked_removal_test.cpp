// Deleting under the policy: the object opened is the object judged and the object deleted. Links
// are never followed, a link swapped in above the folder after the check redirects nothing, and
// paths that name a current folder are refused before anything is touched.
#include <gtest/gtest.h>

#include "force/checked_removal.h"
#include "force/deletion_policy.h"
#include "force/processes.h"
#include "platform/system_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"
#include "support/sleeper.h"

namespace pimbel::testing {
namespace {

using force::RemovalOutcome;
using force::RemovalStatus;

const std::wstring tree = L"C:\\ProgramData\\PimbelRemove";
const std::wstring outside = L"C:\\pimbel-remove-target";

RemovalOutcome remove(const std::wstring& path, const force::AfterCheck& after_check = {}) {
    return force::remove_checked_path(platform::from_wide(path), after_check);
}

void expect_outside_intact() {
    EXPECT_EQ(read_file(outside + L"\\keep.txt"), "precious");
    EXPECT_EQ(read_file(outside + L"\\sub\\deep.txt"), "also precious");
    EXPECT_TRUE(exists(outside + L"\\empty"));
}

class CheckedRemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        TearDown();
        make_dirs(tree);
        make_dirs(outside + L"\\sub");
        make_dirs(outside + L"\\empty");
        write_file(outside + L"\\keep.txt", "precious");
        write_file(outside + L"\\sub\\deep.txt", "also precious");
    }
    void TearDown() override {
        remove_test_tree(tree);
        remove_test_tree(outside);
    }
};

TEST_F(CheckedRemovalTest, RemovesFilesFoldersAndReadOnlyEntries) {
    make_dirs(tree + L"\\sub\\deeper\\deepest");
    make_dirs(tree + L"\\empty");
    write_file(tree + L"\\a.txt", "a");
    write_file(tree + L"\\read-only.txt", "r");
    write_file(tree + L"\\sub\\b.txt", "b");
    write_file(tree + L"\\sub\\deeper\\deepest\\read-only too.txt", "c");
    write_file(tree + L"\\sub\\名字 with spaces.txt", "d");
    ASSERT_TRUE(SetFileAttributesW((tree + L"\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW((tree + L"\\sub\\deeper\\deepest\\read-only too.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    const RemovalOutcome file = remove(tree + L"\\a.txt");
    EXPECT_EQ(file.status, RemovalStatus::removed) << file.error;
    EXPECT_EQ(file.judged_path, "C:\\ProgramData\\PimbelRemove\\a.txt");
    EXPECT_FALSE(file.directory);
    EXPECT_FALSE(exists(tree + L"\\a.txt"));

    const RemovalOutcome folder = remove(L"c:\\programdata\\pimbelremove\\");
    EXPECT_EQ(folder.status, RemovalStatus::removed) << folder.error;
    EXPECT_EQ(folder.judged_path, "C:\\ProgramData\\PimbelRemove");
    EXPECT_TRUE(folder.directory);
    EXPECT_FALSE(exists(tree));

    // Removed already: nothing left to remove.
    EXPECT_EQ(remove(tree).status, RemovalStatus::missing);
}

TEST_F(CheckedRemovalTest, NeverEntersOrDeletesWhatLinksPointAt) {
    write_file(tree + L"\\mine.txt", "mine");
    make_dirs(tree + L"\\sub");
    write_file(tree + L"\\sub\\mine too.txt", "mine");
    make_symlink(tree + L"\\sub\\folder link", outside);
    make_symlink(tree + L"\\empty link", outside + L"\\empty");
    make_symlink(tree + L"\\file link.txt", outside + L"\\keep.txt");

    const RemovalOutcome outcome = remove(tree);
    expect_outside_intact();
    EXPECT_FALSE(exists(tree + L"\\mine.txt"));
    EXPECT_FALSE(exists(tree + L"\\sub\\mine too.txt"));
    // Wine opens a link only as its target, so a link cannot be removed by itself: it stays, and the
    // removal says why.
    EXPECT_EQ(outcome.status, RemovalStatus::failed);
    EXPECT_EQ(outcome.code, static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(outcome.error, platform::system_error_text(ERROR_NOT_SUPPORTED));
    EXPECT_TRUE(exists(tree + L"\\sub\\folder link"));
}

TEST_F(CheckedRemovalTest, ALinkIsJudgedOnItsTargetAndNeverFollowed) {
    make_symlink(tree + L"\\to windows", L"C:\\windows");
    const RemovalOutcome system = remove(tree + L"\\to windows");
    EXPECT_EQ(system.status, RemovalStatus::refused);
    EXPECT_EQ(system.error, "「windows」属于系统/共享目录，已拒绝操作");
    EXPECT_TRUE(exists(L"C:\\windows\\system32"));

    const std::wstring link = tree + L"\\link";
    make_symlink(link, outside);
    const RemovalOutcome outcome = remove(link);
    expect_outside_intact();
    // Under Wine the link opens only as its target: refused as such, never followed.
    EXPECT_EQ(outcome.status, RemovalStatus::failed);
    EXPECT_EQ(outcome.code, static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED));
    EXPECT_TRUE(exists(link));
}

TEST_F(CheckedRemovalTest, ReportsTheFirstFailureAndRemovesWhatItCan) {
    make_dirs(tree + L"\\busy");
    write_file(tree + L"\\busy\\held.txt", "held");
    write_file(tree + L"\\free.txt", "free");
    {
        // Held open without sharing deletion, as a running program holds its files.
        const platform::unique_file held(CreateFileW((tree + L"\\busy\\held.txt").c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        const RemovalOutcome outcome = remove(tree);
        EXPECT_EQ(outcome.status, RemovalStatus::failed);
        EXPECT_EQ(outcome.code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(outcome.error, platform::system_error_text(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(exists(tree + L"\\free.txt"));
        EXPECT_EQ(read_file(tree + L"\\busy\\held.txt"), "held");
    }
    // Once the file is released a second round finishes the job.
    EXPECT_EQ(remove(tree).status, RemovalStatus::removed);
    EXPECT_FALSE(exists(tree));
}

TEST_F(CheckedRemovalTest, RefusesBeforeTouchingAnything) {
    make_dirs(L"C:\\windows\\PimbelRemoveProbe");
    write_file(tree + L"\\file.txt", "file");
    struct Case {
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"C:\\windows\\PimbelRemoveProbe", "「windows」属于系统目录，已拒绝操作"},
        {"C:\\ProgramData", "「ProgramData」属于系统/共享目录，已拒绝操作"},
        {"C:\\", "拒绝操作驱动器根目录"},
        {"", "「」不是完整路径，已拒绝操作"},
        {"PimbelRemove", "「PimbelRemove」不是完整路径，已拒绝操作"},
        {std::string("C:\\ProgramData\\PimbelRemove\0x", 28),
         "无法解析路径：" + platform::system_error_text(ERROR_INVALID_NAME)},
    };
    for (const Case& c : cases) {
        const RemovalOutcome outcome = force::remove_checked_path(c.path);
        EXPECT_EQ(outcome.status, RemovalStatus::refused) << c.path;
        EXPECT_EQ(outcome.error, c.error) << c.path;
        EXPECT_EQ(outcome.judged_path, "") << c.path;
    }
    EXPECT_TRUE(exists(L"C:\\windows\\PimbelRemoveProbe"));
    EXPECT_EQ(read_file(tree + L"\\file.txt"), "file");
    RemoveDirectoryW(L"C:\\windows\\PimbelRemoveProbe");
    EXPECT_EQ(remove(tree + L"\\missing\\deeper").status, RemovalStatus::missing);
}

// A protected name that is a link to an allowed place (a system folder moved to another drive) is
// judged as given too: neither the link nor anything reached through it goes.
TEST_F(CheckedRemovalTest, AProtectedNameReachedThroughALinkKeepsItsProtection) {
    const std::wstring link = L"C:\\windows\\PimbelMovedCache";
    remove_test_tree(link);
    make_symlink(link, outside);
    // The target alone is an allowed place: depth 1 on a fixed drive.
    ASSERT_TRUE(force::check_deletable_path(platform::from_wide(outside) + "\\sub").passed());
    for (const std::wstring& path :
         {link, link + L"\\sub", link + L"\\keep.txt", link + L"\\..\\PimbelMovedCache"}) {
        const RemovalOutcome outcome = remove(path);
        EXPECT_EQ(outcome.status, RemovalStatus::refused) << platform::from_wide(path);
        EXPECT_EQ(outcome.error, "「windows」属于系统目录，已拒绝操作") << platform::from_wide(path);
        EXPECT_EQ(force::check_deletable_path(platform::from_wide(path)).refusal(), outcome.error);
    }
    EXPECT_TRUE(exists(link));
    expect_outside_intact();
    remove_test_tree(link);
}

// Attributes belong to the file, not to one of its names: removing a read-only name must not leave
// the file's other names writable.
TEST_F(CheckedRemovalTest, AReadOnlyFileWithAnotherNameKeepsItsAttribute) {
    const std::wstring other = outside + L"\\other name.txt";
    for (const std::wstring& name : {tree + L"\\linked.txt", tree + L"\\sub\\linked too.txt"}) {
        make_dirs(tree + L"\\sub");
        write_file(name, "shared bytes");
        DeleteFileW(other.c_str());
        ASSERT_TRUE(CreateHardLinkW(other.c_str(), name.c_str(), nullptr));
        ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_EQ(GetFileAttributesW(other.c_str()) & FILE_ATTRIBUTE_READONLY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

        // The file itself, then the folder holding it.
        const RemovalOutcome outcome = remove(name.find(L"\\sub\\") == std::wstring::npos ? name : tree);
        EXPECT_EQ(read_file(other), "shared bytes");
        EXPECT_EQ(GetFileAttributesW(other.c_str()) & FILE_ATTRIBUTE_READONLY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
            << platform::from_wide(name);
        if (outcome.status == RemovalStatus::failed) {
            // Where the system cannot remove a name while ignoring the attribute, the name stays.
            EXPECT_EQ(outcome.code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
            EXPECT_EQ(outcome.error,
                      "只读文件还有其他硬链接名称，清除只读属性会让这些名称也变为可写，已保留该文件");
            EXPECT_TRUE(exists(name));
            EXPECT_EQ(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_READONLY,
                      static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        } else {
            EXPECT_EQ(outcome.status, RemovalStatus::removed) << outcome.error;
            EXPECT_FALSE(exists(name));
        }
        SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(other.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    expect_outside_intact();
}

// The folder passes the policy; then, before anything is deleted, the folder above it is replaced by
// a link to a folder holding a user's files of the same names. Nothing of theirs may go.
TEST_F(CheckedRemovalTest, ALinkSwappedInAboveTheFolderAfterTheCheckRedirectsNothing) {
    const std::wstring evil = tree + L"\\Evil";
    const std::wstring moved = tree + L"\\Evil-moved";
    const std::wstring victim = L"C:\\users\\Public\\PimbelVictim";
    remove_test_tree(victim);
    for (const std::wstring& root : {evil + L"\\PimbelVictim", victim}) {
        make_dirs(root + L"\\sub");
        write_file(root + L"\\a.txt", root == victim ? "theirs" : "mine");
        write_file(root + L"\\sub\\b.txt", root == victim ? "theirs too" : "mine too");
    }
    make_dirs(victim + L"\\only theirs");

    bool swapped = false;
    const RemovalOutcome outcome = remove(evil + L"\\PimbelVictim", [&](const RemovalOutcome& judged) {
        EXPECT_EQ(judged.judged_path, "C:\\ProgramData\\PimbelRemove\\Evil\\PimbelVictim");
        swapped = MoveFileW(evil.c_str(), moved.c_str()) != 0;
        make_symlink(evil, L"C:\\users\\Public");
    });
    ASSERT_TRUE(swapped);
    EXPECT_EQ(read_file(victim + L"\\a.txt"), "theirs");
    EXPECT_EQ(read_file(victim + L"\\sub\\b.txt"), "theirs too");
    EXPECT_TRUE(exists(victim + L"\\only theirs"));
    // What was judged may go; a system that deletes by recorded name (Wine) keeps it and says so.
    if (outcome.status == RemovalStatus::failed) {
        EXPECT_EQ(outcome.code, static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED)) << outcome.error;
    } else {
        EXPECT_EQ(outcome.status, RemovalStatus::removed);
        EXPECT_FALSE(exists(moved + L"\\PimbelVictim"));
    }
    remove_test_tree(victim);
}

// "C:" is the current folder of drive C:, and "%SystemDrive%" is not expanded here: neither may name
// the folder a process happens to run in.
TEST_F(CheckedRemovalTest, PathsThatNameACurrentFolderListEndAndDeleteNothing) {
    const std::wstring current = tree + L"\\Current";
    make_dirs(current);
    write_file(current + L"\\keep.txt", "keep");
    Started app = start(current + L"\\app.exe");
    wait_until_listed(platform::from_wide(current), 1);
    ASSERT_EQ(force::list_processes_in(platform::from_wide(current)).processes.size(), 1u);
    wchar_t previous[1024];
    GetCurrentDirectoryW(1024, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));

    for (const std::string path :
         {"C:", "c:", ".", "%SystemDrive%", "app.exe", "\\ProgramData\\PimbelRemove"}) {
        EXPECT_TRUE(force::list_processes_in(path).processes.empty()) << path;
        const force::KillOutcome killed = force::kill_processes_in(path);
        EXPECT_TRUE(killed.killed.empty() && killed.failed.empty()) << path;
        EXPECT_EQ(force::check_deletable_path(path).refusal(), "「" + path + "」不是完整路径，已拒绝操作");
        EXPECT_EQ(force::remove_checked_path(path).status, RemovalStatus::refused) << path;
    }
    SetCurrentDirectoryW(previous);
    EXPECT_FALSE(has_exited(app));
    EXPECT_EQ(read_file(current + L"\\keep.txt"), "keep");
    stop(app);
}

} // namespace
} // namespace pimbel::testing
