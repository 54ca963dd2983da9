// Archives kept in tests/data for the fuzz targets (named after the target: crashes a fuzzer found and
// hostile files made by hand), replayed here: each must open or fail cleanly, and every entry it lists
// must read back whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/PackArchive.h"

namespace fs = std::filesystem;

namespace {

TEST(FuzzRegressionTest, KeptArchivesFailCleanly)
{
    int replayed = 0;
    for (const auto& item : fs::directory_iterator(VELUM_TEST_DATA)) {
        const std::string name = item.path().filename().string();
        if (name.rfind("fuzz_archive-", 0) == 0) {
            PackArchive archive;
            if (archive.Open(item.path().c_str(), FileMode::Read) == PackResult::Ok) {
                for (int32_t i = 0; i < archive.EntryCount(); ++i) {
                    PackEntryInfo info;
                    ASSERT_EQ(archive.GetEntryInfo(i, info), PackResult::Ok) << name;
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
