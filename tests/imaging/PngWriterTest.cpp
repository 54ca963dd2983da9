// PNG writer: the pixels read back exactly, at either compression; a stream it cannot use is refused.
#include "imaging/PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes a 3 x 2 picture with both compression settings, reads it back through libpng's simplified
// interface and compares the colours exactly, then tries unusable arguments. The caller opens the
// stream and also closes it after the writer returns.
TEST(PngWriter, HoldsThePixelsAtEitherCompression)
{
    const std::string path = ::testing::TempDir() + "velum_png_writer_test.png";
    const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xAB000000, 0x77123456};  // top byte ignored
    for (PngCompression compression : {PngCompression::Default, PngCompression::Fast}) {
        // Opening with \"wb\" empties the file, so the second round can't read what the first one
        // left.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(WritePng(file, pixels, 3, 2, compression));
        // Closing flushes the buffered output, which must be on disk before libpng opens the file
        // by name.
        ASSERT_EQ(std::fclose(file), 0);

        png_image image{};
        // libpng requires the version to be set before reading begins.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        // Set between the two read calls, because the first fills in the file's own format and the
        // second converts to the one asked for: three bytes per pixel.
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
        ASSERT_EQ(image.width, 3u);
        ASSERT_EQ(image.height, 2u);
        for (int i = 0; i < 6; ++i) {
            const uint32_t p = static_cast<uint32_t>(read[3 * i] << 16 | read[3 * i + 1] << 8 | read[3 * i + 2]);
            // The mask drops the top byte: 0x77123456 must come back as 0x123456.
            EXPECT_EQ(p, pixels[i] & 0xFFFFFF) << i;
        }
    }
    std::remove(path.c_str());
}

TEST(PngWriter, RefusesWhatItCannotWrite)
{
    const uint32_t pixel = 0;
    EXPECT_FALSE(WritePng(nullptr, &pixel, 1, 1));
    // A valid stream, so the two refusals below come from the zero width and the null pixels.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(WritePng(file, &pixel, 0, 1));
    EXPECT_FALSE(WritePng(file, nullptr, 1, 1));
    std::fclose(file);
}

}  // namespace
