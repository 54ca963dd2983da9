// Archives kept in tests/data for the fuzz targets (named after the target: crashes a fuzzer found and
// hostile files made by hand), replayed here: each must open or fail cleanly, and every entry it lists
// must read back whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/PackArchive.h"
#include "storage/TestFiles.h"

namespace fs = std::filesystem;

namespace {

TEST(FuzzRegressionTest, KeptArchivesFailCleanly)
{
    int replayed = 0;
    for (const auto& item : fs::directory_iterator(VELUM_TEST_DATA)) {
        const std::string name = item.path().filename().string();
        if (name.rfind("fuzz_archive-", 0) == 0 || name.rfind("fuzz_archive_directory-", 0) == 0) {
            std::string path = item.path().string();
            testfiles::TempDir dir;
            if (name.rfind("fuzz_archive_directory-", 0) == 0) {  // the directory alone: made into an archive
                const std::vector<uint8_t> bytes = testfiles::ReadBytes(path);
                std::vector<uint8_t> archive = {'T', 'P', 'K', '2', 0};
                archive.insert(archive.end(), bytes.begin(), bytes.end());
                archive.insert(archive.end(), {5, 0, 0, 0});
                path = dir / "archive.pak";
                testfiles::WriteBytes(path, archive);
            }
            PackArchive archive;
            if (archive.Open(path.c_str(), FileMode::Read) == PackResult::Ok) {
                for (int32_t i = 0; i < archive.EntryCount(); ++i) {
                    PackEntryInfo info;
                    ASSERT_EQ(archive.GetEntryInfo(i, info), PackResult::Ok) << name;
                    EXPECT_NE(info.name[0], '\0') << name;
                    uint32_t unpacked = 0;
                    const auto data = archive.ReadEntryAt(i, unpacked);
                    EXPECT_EQ(unpacked, data ? info.unpackedSize : 0u) << name;
                }
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no kept archives in " << VELUM_TEST_DATA;
}

}  // namespace
