// Pictures kept in tests/data for the fuzz targets (named after the target: crashes a fuzzer found and
// hostile files made by hand), replayed here: each must load or fail cleanly and leave a consistent
// image, or fail and keep the image as it was. The kept archives are replayed by the storage tests.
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
        if (bmpOnly || name.rfind("fuzz_image_load-", 0) == 0 || name.rfind("fuzz_image_jpeg-", 0) == 0) {
            Image image(4, 3);
            for (uint32_t i = 0; i < 12; ++i) image.pixels[i] = 0x01020304u * (i + 1);
            const int32_t loaded = bmpOnly ? image.LoadBmp(bytes.data(), size) : image.Load(bytes.data(), size);
            ExpectConsistent(image, name);
            if (loaded != 1) {  // a failed load keeps the image as it was and says why
                EXPECT_NE(image.errorText[0], '\0') << name;
                ASSERT_EQ(image.width * 100 + image.height, 403) << name;
                for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(image.pixels[i], 0x01020304u * (i + 1)) << name;
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no kept pictures in " << VELUM_TEST_DATA;
}

}  // namespace
