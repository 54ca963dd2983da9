// ReplaceFile: a file appears only whole; a failed write leaves the old file and no temporary beside it.
#include "storage/ReplaceFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t FilesIn(const std::string& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file();
    return n;
}

TEST(ReplaceFile, StreamAndNamedWritersReplaceOnlyWhenComplete)
{
    testfiles::TempDir dir;
    const std::string path = dir / "out.bin";
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(
        path, [](FILE* f) { return std::fputs("old", f) >= 0; }, error))
        << error;

    // A writer that fails half-way, through the stream and through the name.
    EXPECT_FALSE(WriteFileReplacing(
        path, [](FILE* f) { return std::fputs("cut", f) < 0; }, error));
    EXPECT_FALSE(WriteFileReplacingByName(
        path,
        [](const std::string& temporary) {
            std::ofstream(temporary) << "cut";
            return false;
        },
        error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // A named writer that removed its unfinished file: nothing to put in place.
    EXPECT_FALSE(WriteFileReplacingByName(
        path,
        [](const std::string& temporary) {
            std::remove(temporary.c_str());
            return true;
        },
        error));
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(FilesIn(dir.path), 1u);

    ASSERT_TRUE(WriteFileReplacingByName(
        path,
        [](const std::string& temporary) {
            std::ofstream(temporary) << "new";
            return true;
        },
        error))
        << error;
    EXPECT_EQ(Content(path), "new");
    EXPECT_EQ(FilesIn(dir.path), 1u);
    EXPECT_FALSE(WriteFileReplacingByName(
        dir / "no/such/folder/x", [](const std::string&) { return true; }, error));
}

}  // namespace
