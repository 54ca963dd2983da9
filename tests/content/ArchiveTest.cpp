// The archive the build writes: complete, readable by the show's reader, the same bytes every run.
#include "ContentFixtures.h"

#include "storage/PackArchive.h"
#include "storage/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

const std::string kBin = VELUM_BIN_DIR;

int RunTool(const std::string& arguments)
{
    return std::system(("'" + kBin + "/velum-content' " + arguments + " > /dev/null 2>&1").c_str());
}

// The build's own run is the first; a second run must give the same bytes.
TEST(Archive, ASecondRunWritesTheSameBytesAsTheBuild)
{
    testfiles::TempDir folder;
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(RunTool("'" + folder.path + "/again.pak'"), 0);
    const std::vector<uint8_t> again = testfiles::ReadBytes(folder.path + "/again.pak");
    ASSERT_GT(again.size(), 100000u);
    EXPECT_TRUE(again == testfiles::ReadBytes(kBin + "/datas.pak")) << "build/bin/datas.pak differs from a second run";
}

TEST(Archive, HoldsEveryEntryInOrderAndEachDecodes)
{
    PackArchive archive;
    ASSERT_EQ(archive.Open((kBin + "/datas.pak").c_str(), FileMode::Read), PackResult::Ok);
    const std::vector<Asset> assets = ShowAssets();
    ASSERT_EQ(archive.EntryCount(), int32_t(assets.size()));
    for (size_t i = 0; i < assets.size(); ++i) {
        const Asset& asset = assets[i];
        EXPECT_EQ(archive.FindEntry(asset.name.c_str()), int32_t(i)) << asset.name;
        uint32_t size = 0;
        const std::unique_ptr<uint8_t[]> data = archive.ReadEntry(asset.name.c_str(), size);
        ASSERT_TRUE(data) << asset.name;
        if (asset.IsPicture()) {
            Image picture;
            ASSERT_EQ(picture.Load(data.get(), size), 1) << asset.name << ": " << picture.errorText;
            EXPECT_EQ(picture.width, Drawn(asset.name).width) << asset.name;
            EXPECT_EQ(picture.height, Drawn(asset.name).height) << asset.name;
        } else if (asset.name == "velum.mp3") {
            // Composed by the synthesizer, whose own tests check its sound: here an MP3 of some length.
            EXPECT_GT(size, 1000000u);
            EXPECT_TRUE(size > 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0) << "no MPEG frame at the start";
        } else {
            std::vector<uint8_t> expected;
            std::string error;
            ASSERT_TRUE(asset.make(expected, error)) << error;
            EXPECT_TRUE(std::vector<uint8_t>(data.get(), data.get() + size) == expected) << asset.name;
        }
    }
}

TEST(Archive, AFailedWriteSaysSoAndLeavesNoFile)
{
    testfiles::TempDir folder;
    const std::string target = folder.path + "/missing/datas.pak";
    EXPECT_NE(RunTool("'" + target + "'"), 0);
    EXPECT_NE(access(target.c_str(), F_OK), 0);
    EXPECT_NE(RunTool(""), 0);  // no output named: usage, failure
}

}  // namespace
