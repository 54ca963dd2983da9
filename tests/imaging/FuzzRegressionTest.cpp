// Pictures kept in tests/data for the fuzz targets (named after the target: crashes a fuzzer found and
// hostile files made by hand), replayed here: each must load or fail cleanly and leave a consistent
// image. The kept archives are replayed by the storage tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/Pictures.h"

namespace fs = std::filesystem;

namespace {

void ExpectConsistent(const Image& image, const std::string& what)
{
    ASSERT_TRUE(image.IsUsable()) << what;
    EXPECT_EQ(image.byteSize, image.width * image.height * 4) << what;
    EXPECT_EQ(image.RowOffset(image.height - 1), (image.height - 1) * image.width) << what;
    volatile uint32_t sink = image.pixels[static_cast<size_t>(image.width) * image.height - 1];
    (void)sink;
}

TEST(FuzzRegressionTest, KeptPicturesFailCleanly)
{
    pictures::MessageRecorder quiet;
    int replayed = 0;
    for (const auto& item : fs::directory_iterator(VELUM_TEST_DATA)) {
        const std::string name = item.path().filename().string();
        const std::vector<uint8_t> bytes = testfiles::ReadBytes(item.path().string());
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        const bool bmpOnly = name.rfind("fuzz_bmp-", 0) == 0;
        if (bmpOnly || name.rfind("fuzz_image_load-", 0) == 0) {
            Image image(4, 3);
            const int32_t loaded = bmpOnly ? image.LoadBmp(bytes.data(), size) : image.Load(bytes.data(), size);
            EXPECT_TRUE(loaded == 1 || image.errorText[0] != '\0') << name;
            ExpectConsistent(image, name);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no kept pictures in " << VELUM_TEST_DATA;
}

}  // namespace
