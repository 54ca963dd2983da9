// Inputs kept in tests/data for the fuzz targets (named after the target: crashes a fuzzer found and
// hostile files made by hand), replayed here: each must load or fail cleanly and leave a consistent
// image or archive.
#include <gtest/gtest.h>

#include <filesystem>

#include "decoding/Pictures.h"
#include "storage/PackArchive.h"

namespace fs = std::filesystem;

namespace {

// Replays kept input files, choosing the loader by the start of the file name and passing over
// names with no known prefix. Pictures go through Image, and ExpectConsistent then checks that
// size, row offsets and pixel memory agree, whether or not the load succeeded. Archives are opened
// and read entry by entry.
void ExpectConsistent(const Image& image, const std::string& what)
{
    ASSERT_TRUE(image.IsUsable()) << what;
    EXPECT_EQ(image.byteSize, image.width * image.height * 4) << what;
    EXPECT_EQ(image.RowOffset(image.height - 1), (image.height - 1) * image.width) << what;
    // Reads the last pixel, at index width * height - 1, so a buffer shorter than the stated size
    // shows under a memory checker. The volatile variable keeps the read from being optimised
    // away.
    volatile uint32_t sink = image.pixels[static_cast<size_t>(image.width) * image.height - 1];
    (void)sink;
}

TEST(FuzzRegressionTest, KeptInputsFailCleanly)
{
    pictures::MessageRecorder quiet;
    int replayed = 0;
    for (const auto& item : fs::directory_iterator(VELUM_TEST_DATA)) {
        const std::string name = item.path().filename().string();
        const std::vector<uint8_t> bytes = testfiles::ReadBytes(item.path().string());
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        const bool bmpOnly = name.rfind("fuzz_bmp-", 0) == 0;
        if (bmpOnly || name.rfind("fuzz_image_load-", 0) == 0) {
            // Starts as a valid 4 by 3 picture, so a refused input must also leave something
            // usable behind.
            Image image(4, 3);
            const int32_t loaded = bmpOnly ? image.LoadBmp(bytes.data(), size) : image.Load(bytes.data(), size);
            EXPECT_TRUE(loaded == 1 || image.errorText[0] != '\0') << name;
            ExpectConsistent(image, name);
            ++replayed;
        } else if (name.rfind("fuzz_archive-", 0) == 0 || name.rfind("fuzz_archive_directory-", 0) == 0) {
            std::string path = item.path().string();
            // Declared outside the inner block so its lifetime covers the Open and the reads
            // further down.
            testfiles::TempDir dir;
            if (name.rfind("fuzz_archive_directory-", 0) == 0) {   // the directory alone: made into an archive
                // Wraps the bare directory in the least an archive needs: five header bytes, the
                // input, then a little-endian 5, the offset at which the input begins.
                std::vector<uint8_t> archive = {'T', 'P', 'K', '2', 0};
                archive.insert(archive.end(), bytes.begin(), bytes.end());
                archive.insert(archive.end(), {5, 0, 0, 0});
                path = dir / "archive.pak";
                testfiles::WriteBytes(path, archive);
            }
            PackArchive archive;
            // A refused archive is an accepted outcome; one that opens must describe all its
            // entries.
            if (archive.Open(path.c_str(), FileMode::Read) == PackResult::Ok) {
                for (int32_t i = 0; i < archive.EntryCount(); ++i) {
                    PackEntryInfo info;
                    ASSERT_EQ(archive.GetEntryInfo(i, info), PackResult::Ok) << name;
                    EXPECT_NE(info.name[0], '\0') << name;
                    uint32_t unpacked = 0;
                    const auto data = archive.ReadEntryAt(i, unpacked);
                    // A failed read must report size 0, a successful one the size the directory
                    // states.
                    EXPECT_EQ(unpacked, data ? info.unpackedSize : 0u) << name;
                }
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no kept inputs in " << VELUM_TEST_DATA;
}

}  // namespace
