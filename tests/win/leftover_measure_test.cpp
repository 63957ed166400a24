// Measuring leftover folders on Wine's real file system: what is counted, how deep, where links stop
// the walk and where the file cap ends it.
#include <gtest/gtest.h>

#include <string>

#include "platform/measure_folder.h"
#include "platform/wide.h"
#include "support/file_tree.h"
#include "support/sandbox.h"

namespace pimbel::testing {
namespace {

using platform::measure_folder;

const std::wstring tree = L"C:\\pimbel-measure";
const std::wstring outside = L"C:\\pimbel-measure-outside";

platform::FolderMeasure measure(const std::wstring& path) {
    return measure_folder(platform::from_wide(path));
}

class MeasureFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        require_wine();
        TearDown();
        make_dirs(tree);
        make_dirs(outside + L"\\sub");
        write_file(outside + L"\\a.bin", std::string(5000, 'a'));
        write_file(outside + L"\\sub\\b.bin", std::string(5000, 'b'));
    }
    void TearDown() override {
        remove_test_tree(tree);
        remove_test_tree(outside);
    }
};

TEST_F(MeasureFolderTest, CountsFilesAndSumsTheirBytesBeforeDividing) {
    make_dirs(tree + L"\\sub\\empty");
    write_file(tree + L"\\one.txt", std::string(1500, 'x'));
    write_file(tree + L"\\sub\\two.txt", std::string(600, 'y'));
    write_file(tree + L"\\sub\\zero.txt", "");
    // 2100 bytes: 2 KB, where rounding each file down first would give 1.
    EXPECT_EQ(measure(tree).sizeKb, 2u);
    EXPECT_EQ(measure(tree).count, 3u);
    EXPECT_EQ(measure(tree + L"\\").count, 3u);

    const platform::FolderMeasure empty = measure(tree + L"\\sub\\empty");
    EXPECT_EQ(empty.sizeKb, 0u);
    EXPECT_EQ(empty.count, 0u);
}

TEST_F(MeasureFolderTest, NothingToMeasureIsZero) {
    write_file(tree + L"\\file.txt", std::string(4096, 'f'));
    for (const std::wstring& path :
         {tree + L"\\missing", tree + L"\\file.txt", std::wstring(), tree + std::wstring(1, L'\0') + L"x"}) {
        const platform::FolderMeasure m = measure(path);
        EXPECT_EQ(m.count, 0u) << platform::from_wide(path);
        EXPECT_EQ(m.sizeKb, 0u) << platform::from_wide(path);
    }
}

TEST_F(MeasureFolderTest, LinksBelowTheFolderAreNeitherEnteredNorCounted) {
    write_file(tree + L"\\own.bin", std::string(2048, 'o'));
    make_symlink(tree + L"\\folder link", outside);
    const platform::FolderMeasure m = measure(tree);
    EXPECT_EQ(m.count, 1u);
    EXPECT_EQ(m.sizeKb, 2u);

    // The folder named is followed even when it is itself a link.
    const platform::FolderMeasure through = measure(tree + L"\\folder link");
    EXPECT_EQ(through.count, 2u);
    EXPECT_EQ(through.sizeKb, 9u);
}

TEST_F(MeasureFolderTest, FilesMoreThan32LevelsDownAreNotVisited) {
    std::wstring folder = tree;
    for (int level = 1; level <= 33; ++level) {
        write_file(folder + L"\\f" + std::to_wstring(level), std::string(1024, 'l'));
        folder += L"\\d";
        make_dirs(folder);
    }
    const platform::FolderMeasure m = measure(tree);
    EXPECT_EQ(m.count, 32u);
    EXPECT_EQ(m.sizeKb, 32u);
}

TEST_F(MeasureFolderTest, StopsAt120000FilesWithTheSizeOfThoseCounted) {
    // 200,000 files of 1 KB in four folders, so the cap falls somewhere inside the walk.
    for (const wchar_t* part : {L"\\a", L"\\b", L"\\c", L"\\d"}) {
        make_dirs(tree + part);
        make_many_files(tree + part, 50000, 1024);
    }
    const platform::FolderMeasure m = measure(tree);
    EXPECT_EQ(m.count, 120000u);
    EXPECT_EQ(m.sizeKb, 120000u);
}

} // namespace
} // namespace pimbel::testing
