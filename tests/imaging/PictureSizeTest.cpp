// PictureSize: the size a picture declares, from its header alone, and never a byte read outside the block.
#include "imaging/Image.h"
#include "imaging/ImageDecode.h"
#include "storage/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the size read from picture headers against sizes known in advance, over real JPEG bytes,
// hand-made BMP headers and broken blocks. The JPEG is saved to a temporary folder and read back
// into memory, so that its header is one the writer really produces. The table then pairs a block
// with the expected answer, and a refusal is judged by the return value alone.
std::vector<uint8_t> JpegOf(int32_t width, int32_t height)
{
    testfiles::TempDir dir;
    Image image(width, height);
    image.Clear(0x00336699);
    EXPECT_EQ(image.SaveJpeg((dir / "p.jpg").c_str(), 75), 1);
    return testfiles::ReadBytes(dir / "p.jpg");
}

// Fills in just the signature and the two sizes; the other header bytes stay zero. Sizes are
// little-endian at offsets 18 and 22, so a height of -20 (0xFFFFFFEC) is stored as EC FF FF FF.
std::vector<uint8_t> BmpHeader(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = uint8_t(uint32_t(width) >> (8 * i));
        bytes[22 + i] = uint8_t(uint32_t(height) >> (8 * i));
    }
    return bytes;
}

TEST(PictureSize, ReadsTheDeclaredSizeOrRefuses)
{
    const std::vector<uint8_t> jpeg = JpegOf(321, 77);
    // The search begins after the two-byte start-of-image marker. Height sits at frame + 5 and
    // width at frame + 7, so a block cut to frame + 7 bytes still has the height but has lost the
    // width.
    size_t frame = 2;  // where the start-of-frame marker is
    while (frame + 1 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    // Keeps the cut in the table inside the vector, and fails here if no baseline frame was found.
    ASSERT_LT(frame + 9, jpeg.size());
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool known;
        int32_t width, height;
    } cases[] = {
        {"JPEG", jpeg, true, 321, 77},
        {"JPEG cut inside its frame header",
         std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(frame + 7)), false, 0, 0},
        {"BMP", BmpHeader(640, 480), true, 640, 480},
        {"BMP stored top row first", BmpHeader(10, -20), true, 10, 20},
        {"BMP of no width", BmpHeader(0, 5), false, 0, 0},
        {"neither", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, false, 0, 0},
        {"two bytes of a JPEG", {0xFF, 0xD8}, false, 0, 0},
        {"a marker whose length leaves the block", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of exactly its size, so that a read past the end is seen by the sanitizers.
        std::vector<uint8_t> exact(c.bytes);
        // Different from all the expected sizes, so an answer of true without written sizes would
        // fail.
        int32_t width = -1, height = -1;
        EXPECT_EQ(PictureSize(exact.data(), static_cast<uint32_t>(exact.size()), width, height), c.known);
        if (c.known) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
}

}  // namespace
